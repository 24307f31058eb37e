GET 1, 1, nothing
