break 16
continue
bt
finish
continue
