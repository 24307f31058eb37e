OPEN "a.txt" FOR OUTPUT AS 1
OPEN "a.txt" FOR input AS 2
OPEN "a.txt" FOR Binary AS 3
CLOSE 1
