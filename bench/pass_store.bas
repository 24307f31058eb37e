' What one pass of a loop with one store costs: 50 million passes of three
' instructions (one block), one of them a store to a variable, in assembler.
v = 0
ASM
  mov ecx, 50000000
passstore:
  mov [LongVar0], ecx
  dec ecx
  jnz passstore
END ASM
PRINT "done"
END
