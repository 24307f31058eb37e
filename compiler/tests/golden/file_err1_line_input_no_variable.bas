a$ = ""
LINE INPUT 1
