x = 1
IF x = 1 THEN
  PRINT y
END IF
