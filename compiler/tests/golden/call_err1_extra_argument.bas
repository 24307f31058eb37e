show 1, "a", 3
SUB show(x, y$)
END SUB
