x = 1
IF x = eof THEN x = 2
