s$ = "hi"
s$ =+ s$
t$ = s$
