DIM s$(3)
DIM t$
t$ = s$(2) + "x"
s$(1) = t$
s$(1) = s$(1) + "x"
