break 3
continue
next
next
