CONST k = 2.5
CONST k2 = 3.5
CONST a = 1 , b = 2
CONST eight = &H8
x = 1 + eight
y = eight - x
z = x / eight
w = x + k2 + b
v = k
