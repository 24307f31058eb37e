CLEARKEYBUFFER
SUB draw (x, y) ' joined
END SUB
SUB plot(a, b)
END SUB
sub go
END SUB
