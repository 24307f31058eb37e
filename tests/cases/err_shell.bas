' SHELL of a program that does not exist ends the program with a message.
PRINT "start"
SHELL "nothere.exe", "arg"
PRINT "not printed"
