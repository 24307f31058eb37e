x = 1
LINE INPUT 1, x
