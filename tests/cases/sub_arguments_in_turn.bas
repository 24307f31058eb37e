' The arguments of a call are assigned to the parameters one after another,
' as ordinary assignments to the same global variables: show b, a of
' SUB show(a, b) runs a = b, then b = a, which reads the new a. A copy made
' before the call keeps the old value.
a = 1
b = 2
show b, a
PRINT "after" + STR$(a) + STR$(b)
a = 1
b = 2
t = a
show b, t
SUB show(a, b)
PRINT "inside" + STR$(a) + STR$(b)
END SUB
