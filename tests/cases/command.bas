' COMMAND$ is the command tail without its leading blank; GETEXEPATH$ is
' the directory of the program, ending with a backslash.
PRINT "[" + COMMAND$ + "]"
p$ = GETEXEPATH$
PRINT p$
PRINT MID$(p$, LEN(p$), 1)
