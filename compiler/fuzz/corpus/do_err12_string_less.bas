DIMS a$
DO UNTIL a$ < "b"
LOOP
