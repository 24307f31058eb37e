' MEMCOPY source, destination, count (also overlapping), MEMFILL address,
' count, value in bytes, words and double words, POKE and PEEK.
DIM a(3)
DIM b(3)
a(0) = 11
a(1) = 22
a(2) = 33
a(3) = 44
MEMCOPY VARPTR(a(0)), VARPTR(b(0)), 16
PRINT STR$(b(0)) + STR$(b(1)) + STR$(b(2)) + STR$(b(3))
MEMCOPYD VARPTR(a(1)), VARPTR(b(0)), 2
PRINT STR$(b(0)) + STR$(b(1)) + STR$(b(2))
MEMCOPYW VARPTR(a(3)), VARPTR(b(3)), 0
PRINT STR$(b(3))
MEMCOPY VARPTR(a(0)), VARPTR(a(1)), 12
PRINT STR$(a(0)) + STR$(a(1)) + STR$(a(2)) + STR$(a(3))
MEMFILL VARPTR(b(0)), 4, 1
PRINT STR$(b(0))
MEMFILLW VARPTR(b(1)), 2, 2
PRINT STR$(b(1))
MEMFILLD VARPTR(b(2)), 2, -1
PRINT STR$(b(2)) + STR$(b(3))
POKE VARPTR(b(0)), 65
PRINT STR$(PEEK(VARPTR(b(0)))) + STR$(PEEKW(VARPTR(b(1)))) + STR$(PEEKD(VARPTR(b(2))))
