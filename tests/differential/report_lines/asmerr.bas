' Stores the optimiser merges, then an assembler line nasm refuses
x = 1
y = x + 2
y = x + 2
ASM
  mov eax, 1
  movv ebx, eax
END ASM
PRINT STR$(y)
