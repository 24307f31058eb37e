break Lib.bas:3
continue
bt
print v
print scores(3)
finish
delete
next
step
print v
next
next
tbreak 12
continue
next
info functions addup
list Lib.bas:2,3
continue
