x = 1
ASM
  jmp BasLine1
END ASM
