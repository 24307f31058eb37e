x = 5
IF x > 100 THEN x = 1
ASM
  push eax
.again:
  pop eax
  jz .again
END ASM
