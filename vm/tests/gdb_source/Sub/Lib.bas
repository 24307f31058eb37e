' The SUBs of the project
SUB addup (v)
  total = total + v
END SUB
