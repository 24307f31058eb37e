CONST k = 1
PUT 1, 1, k
