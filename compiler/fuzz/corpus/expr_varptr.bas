i% = 1
j% = 2
k% = 3
a = VARPTR(k%)
b = 1 + SADD(a)
