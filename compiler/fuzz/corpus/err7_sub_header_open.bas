SUB draw (x, y
END SUB
