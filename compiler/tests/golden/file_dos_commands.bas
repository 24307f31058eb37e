KILL "a.txt"
MKDIR "dir"
CHDIR "dir"
KILLDIR "dir"
