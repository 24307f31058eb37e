' MKDIR, CHDIR, KILL and KILLDIR inside the program's root directory.
MKDIR "keep"
MKDIR "gone"
OPEN "b.txt" FOR OUTPUT AS 1
PRINT 1, "to be deleted"
CLOSE 1
CHDIR "keep"
OPEN "a.txt" FOR OUTPUT AS 1
PRINT 1, "kept"
CLOSE 1
CHDIR ".."
KILL "b.txt"
KILLDIR "gone"
DIM l$
OPEN "keep\a.txt" FOR INPUT AS 2
LINE INPUT 2, l$
CLOSE 2
PRINT l$
OPEN GETEXEPATH$ + "beside.txt" FOR OUTPUT AS 3
PRINT 3, "next to the program"
CLOSE 3
