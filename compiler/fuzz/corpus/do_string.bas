DIMS a$
DO WHILE a$ = "q"
LOOP
