SHELL "prog", "args"
SHELL "prog"
