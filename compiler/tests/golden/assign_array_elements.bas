i = 1
DIM b(7) AS BYTE
DIM w%(3)
DIM a(2)
b(3) = 200
w%(i) =+ 1
a(i) =- b(i) + w%(1)
n = a(1) + 1
m = 1 + b(2)
k = w%(0)
k% = w%(0)
