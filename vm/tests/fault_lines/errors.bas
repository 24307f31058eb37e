' Run-time errors named by their BASIC lines
PRINT "start"
opener
OPEN "missing.txt" FOR INPUT AS 1
SUB opener
  OPEN "nothere.txt" FOR INPUT AS 1
END SUB
