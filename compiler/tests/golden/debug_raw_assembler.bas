start:
.mov eax, 1
MouseShow
loop1: MOUSEHIDE
ClearKeyBuffer
GOSUB done
goto LOOP1
ASM
  mov ebx, 2
GOTO start
END ASM
done: RET
