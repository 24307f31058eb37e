show 5, "hi"
SHOW 6, "ho"
show 7
go
SUB show(x, y$)
END SUB
SUB go
END SUB
