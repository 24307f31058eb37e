' The SUB that divides by zero
SUB divide (v)
  y = v / x
END SUB
