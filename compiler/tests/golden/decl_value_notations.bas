DIMLONG a = &HFFFFFFFF
DIMLONG b = 1.5
DIMLONG c = -2.5
DIMLONG d = 12abc
DIMLONG e = abc
DIMLONG f = +7
CONST h = &h7fffffff
x = h
