x = 1
eof: x = 2
