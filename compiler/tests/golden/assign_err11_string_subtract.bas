DIM s$
s$ =- "x"
