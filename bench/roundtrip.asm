; One service round trip at a time: 20,000 INT 60h to a handler that
; returns at once. Under the native engine each one is a trap served by
; dosvm; the run's time over 20,000 is the cost of one round trip.
global _start
_start:
  mov ax, 0205h                 ; set the protected-mode vector of INT 60h
  mov bl, 60h
  mov cx, cs
  mov edx, handler
  int 31h
  mov ecx, 20000
again:
  int 60h
  dec ecx
  jnz again
  mov eax, 4C00h
  int 21h
handler:
  iretd
