PRINT hello
