go 1
SUB go
END SUB
