break prog.bas:3
break prog.bas:11
break prog.bas:14
break show
break main
break BasLine9
info functions -n
info variables -n
ptype t
ptype 'title$'
whatis v
whatis top
print top
list show
