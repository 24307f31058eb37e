DIM s$
n = s$
