' String handling: every string function of the language, concatenation,
' appending, comparison and string arrays.
DIMS text$
DIMS first$
DIMS names$(2)
DIMS key$
text$ = "Orvik strings"
PRINT text$
PRINT UCASE$(text$)
PRINT LCASE$(text$)
PRINT "Length:" + STR$(LEN(text$))
first$ = MID$(text$, 1, 5)
PRINT "First word: " + first$
PRINT "Code of the first letter:" + STR$(ASC(text$))
PRINT "Code of the third letter:" + STR$(ASC(text$, 3))
PRINT "A" + CHR$(66) + "C"
PRINT "[" + SPACE$(4) + "]"
PRINT STRING$(10, "*")
PRINT STRING$(3, 45)
n = VAL("41")
PRINT "Forty-one plus one:" + STR$(n + 1)
PRINT "Program: " + GETEXEPATH$
PRINT "Command line: " + COMMAND$
IF first$ = "Orvik" THEN PRINT "The first word is Orvik"
IF NOT first$ = "orvik" THEN PRINT "Comparisons respect letter case"
text$ =+ "!"
PRINT text$
names$(0) = "zero"
names$(1) = "one"
names$(2) = names$(0) + " and " + names$(1)
FOR i = 0 TO 2
  PRINT STR$(i) + ": " + names$(i)
NEXT
PRINT "Press a key"
DO WHILE key$ = ""
  key$ = INKEY$
LOOP
PRINT "You pressed " + key$
