i% = -5
j% = 3
x = i% * j%
k% = i% * j%
