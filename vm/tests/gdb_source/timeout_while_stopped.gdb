break 9
continue
shell sleep 12
continue
