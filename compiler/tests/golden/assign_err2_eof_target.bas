x = 1
eof = 3
