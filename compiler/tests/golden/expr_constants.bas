a = 10 + TRUE
b = FALSE - 2
c = a * true
