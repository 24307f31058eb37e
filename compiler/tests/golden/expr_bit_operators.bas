a = 3
b = a SHL 2
c = 1 << a
d = b ROR (a)
e = NOT a
f = a rol a
g% = 1 SHR a
h = a AND 1 OR 4 XOR a
