x = 1
DIMS s$(x, 2) = 10
