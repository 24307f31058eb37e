show 1
END
SUB show(a)
END SUB
SUB Show
END SUB
