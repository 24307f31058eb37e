DIMS s$
LINE INPUT 1, s$
line Input 2,  s$
