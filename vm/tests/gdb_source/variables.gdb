break 13
continue
print total
print 'count%'
print title$
print 'title$'
print scores(3)
print scores
print names$[1].length
print names$[1].text
whatis scores
ptype 'count%'
print true
set var total = 5
set var 'count%' = 300
set var scores(3) = 44
set var title$[0] = 'r'
print total
print 'count%'
continue
