' SUBs with numeric and string parameters, called before their bodies,
' changing a shared variable, leaving early with EXIT SUB.
total = 0
show 5, "five"
show -1, "minus one"
add 3
add 4
PRINT STR$(total)
add 1000
PRINT STR$(total)
SUB show(n, label$)
PRINT label$ + ":" + STR$(n)
END SUB
SUB add(v)
IF v > 100 THEN EXIT SUB
total = total + v
END SUB
