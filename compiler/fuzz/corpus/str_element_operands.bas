DIM s$(2)
DIM a$
a$ = LCASE$(s$(1)) + MID$(s$(2), 1, 1)
n = ASC(s$(0)) + VARPTR(a$)
