' What one pass of a loop without memory access costs: 50 million passes
' of three instructions (one block), in assembler.
v = 0
ASM
  mov ecx, 50000000
passreg:
  add eax, ecx
  dec ecx
  jnz passreg
END ASM
PRINT "done"
END
