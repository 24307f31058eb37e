break 8
continue
watch total
continue
continue
bt
continue
delete
rwatch 'count%'
continue
delete
awatch scores(3)
continue
continue
delete
