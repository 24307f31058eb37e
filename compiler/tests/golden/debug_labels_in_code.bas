DIML total
FOR i = 1 TO 2
addup i
NEXT
GOSUB report
END
report:
total = 0
RETURN
SUB addup (v)
FOR j = 1 TO v
total = total + j
IF total > 100 THEN EXIT SUB
NEXT
END SUB
