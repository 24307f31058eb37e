a = -7
b = a / 2
c = a MOD 7
d% = 9
e% = d% \ 2
f% = d% mod d%
