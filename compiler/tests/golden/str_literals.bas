DIM a$
a$ = "hi"
a$ = "a" + "" + "b"
a$ = "x y;z"
