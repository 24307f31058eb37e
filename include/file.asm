; ===========================================================================
; file.asm - file channels
;
; A channel (0 to 255) is a DOS file handle in filehandle (16 bits at
; 2 * channel) and a byte position in filepos (32 bits at 4 * channel,
; counted from 0; SEEK gives it plus 1). Every routine that moves bytes sets
; the DOS file pointer to filepos first and keeps filepos in step, so the
; position the program sees is always the one the next transfer uses, also
; after the compiled code has moved the pointer itself for GET and PUT.
; Text files use CR LF line ends; LINE INPUT also accepts LF alone.
; A file that cannot be opened, a channel that is not open, and a DOS error
; in a transfer end the program with a message (rt_Error).
;
; Routines for compiled code:
;   OpenFile    open a channel          EAX channel, EBX name block,
;                                       ECX mode (0 INPUT, 1 OUTPUT, 2 BINARY)
;   CloseFile   close a channel         EAX channel
;   FileInput   read one line           EAX channel, EBX string block
;   Fileprint   write one line          EAX channel, EBX string block
;   Get         read bytes              EAX channel, EBX address, ECX count
;   GetString   Get into a string array element (same registers)
;   Put         write bytes             EAX channel, EBX address, ECX count
;   Lof         length of the file      EAX channel -> EBX
; Internal routines of the library:
;   rt_CopyName   a name string as a zero-terminated DOS path
;   rt_Channel    check a channel number and that it is open
;   rt_SeekTo     move the DOS file pointer to the channel's position
;   rt_InPut      one character into the string LINE INPUT fills
;   rt_WriteBytes write bytes on a channel and move its position
;   rt_GetBytes   the common part of Get and GetString
; ===========================================================================
; ---------------------------------------------------------------------------
; rt_CopyName: copy a name string into rt_NameBuf as a zero-terminated path;
; the name ends at its first zero byte or at the end of the string
;  IN:  EBX string block
;  OUT: EDX = rt_NameBuf
;  Preserves: all other registers
;  Failure: a name of RT_NAMEMAX characters or more ends the program
; ---------------------------------------------------------------------------
rt_CopyName:
        push    eax
        push    ecx
        push    esi
        push    edi
        call    rt_Source
        mov     edi, rt_NameBuf
        mov     edx, RT_NAMEMAX - 1
.char:
        jecxz   .end
        lodsb
        test    al, al
        jz      .end
        dec     edx
        jz      .toolong
        stosb
        dec     ecx
        jmp     .char
.end:
        mov     byte [edi], 0
        mov     edx, rt_NameBuf
        pop     edi
        pop     esi
        pop     ecx
        pop     eax
        ret
.toolong:
        mov     byte [edi], 0
        mov     esi, rt_MsgNameLong
        mov     edi, rt_NameBuf
        jmp     rt_Error
; ---------------------------------------------------------------------------
; rt_Channel: check that a channel number is valid and, with CF set on entry,
; that the channel is open
;  IN:  EAX channel, CF set = must be open
;  OUT: -
;  Preserves: all registers
;  Failure: a channel outside 0 to 255, or one that is not open, ends the
;           program
; ---------------------------------------------------------------------------
rt_Channel:
        jnc     .range
        cmp     eax, RT_CHANNELS
        jae     .bad
        cmp     byte [rt_FileOpen+eax], 0
        je      .closed
        ret
.range:
        cmp     eax, RT_CHANNELS
        jae     .bad
        ret
.bad:
        mov     esi, rt_MsgChanRange
        jmp     rt_ErrorNum
.closed:
        mov     esi, rt_MsgChanClosed
        jmp     rt_ErrorNum
; ---------------------------------------------------------------------------
; rt_SeekTo: move the DOS file pointer of a channel to its filepos
;  IN:  EAX channel (checked, open)
;  OUT: -
;  Preserves: all registers
;  Failure: a DOS error ends the program
; ---------------------------------------------------------------------------
rt_SeekTo:
        pushad
        mov     esi, eax
        mov     bx, [filehandle+esi*2]
        mov     dx, [filepos+esi*4]
        mov     cx, [filepos+esi*4+2]
        mov     ax, 4200h
        int     21h
        jc      .fail
        popad
        ret
.fail:
        mov     eax, esi
        mov     esi, rt_MsgReadFail
        jmp     rt_ErrorNum
; ---------------------------------------------------------------------------
; OpenFile: open a file on a channel
;   mode 0 INPUT:  an existing file, for reading
;   mode 1 OUTPUT: created, or emptied when it exists, for writing
;   mode 2 BINARY: reading and writing; created when it does not exist
;  IN:  EAX channel, EBX name block (the name may end with a zero byte),
;       ECX mode
;  OUT: the channel is open at position 0
;  Preserves: all registers
;  Failure: a bad channel, a channel already open, a bad mode, or a file
;           that cannot be opened or created ends the program
; ---------------------------------------------------------------------------
OpenFile:
        pushad
        clc
        call    rt_Channel
        cmp     byte [rt_FileOpen+eax], 0
        jne     .busy
        mov     esi, eax                ; channel
        call    rt_CopyName             ; EDX = zero-terminated name
        cmp     ecx, 1
        je      .create
        ja      .binary
        test    ecx, ecx
        jnz     .badmode
        mov     ax, 3D00h
        int     21h
        jnc     .opened
        cmp     ax, 2
        je      .notfound
        cmp     ax, 3
        je      .notfound
        jmp     .cannot
.binary:
        cmp     ecx, 2
        jne     .badmode
        mov     ax, 3D02h
        int     21h
        jnc     .opened
        cmp     ax, 2
        jne     .cannot                 ; only a missing file is created
.create:
        xor     ecx, ecx                ; no attributes: a normal file
        mov     ah, 3Ch
        int     21h
        jc      .nocreate
.opened:
        mov     [filehandle+esi*2], ax
        mov     dword [filepos+esi*4], 0
        mov     byte [rt_FileOpen+esi], 1
        popad
        ret
.busy:
        mov     esi, rt_MsgChanBusy
        jmp     rt_ErrorNum
.badmode:
        mov     eax, ecx
        mov     esi, rt_MsgFileMode
        jmp     rt_ErrorNum
.notfound:
        mov     esi, rt_MsgNotFound
        mov     edi, edx
        jmp     rt_Error
.cannot:
        mov     esi, rt_MsgCannotOpen
        mov     edi, edx
        jmp     rt_Error
.nocreate:
        mov     esi, rt_MsgCannotCreate
        mov     edi, edx
        jmp     rt_Error
; ---------------------------------------------------------------------------
; CloseFile: close a channel; closing a channel that is not open does
; nothing
;  IN:  EAX channel
;  OUT: -
;  Preserves: all registers
;  Failure: a channel outside 0 to 255 ends the program
; ---------------------------------------------------------------------------
CloseFile:
        pushad
        clc
        call    rt_Channel
        cmp     byte [rt_FileOpen+eax], 0
        je      .done
        mov     esi, eax
        mov     bx, [filehandle+esi*2]
        mov     ah, 3Eh
        int     21h
        mov     byte [rt_FileOpen+esi], 0
        mov     word [filehandle+esi*2], 0
        mov     dword [filepos+esi*4], 0
.done:
        popad
        ret
; ---------------------------------------------------------------------------
; FileInput: read the next line of a text file into a string variable. The
; line ends at LF; a CR right before the LF is dropped; a last line without
; a line end is read whole; at the end of the file the string becomes
; empty. A line longer than the string's room is cut, and the rest of the
; line is skipped. filepos moves past the line end.
;  IN:  EAX channel, EBX string block
;  OUT: the string holds the line
;  Preserves: all registers
;  Failure: a channel that is not open, a string without memory, or a DOS
;           read error ends the program
; ---------------------------------------------------------------------------
FileInput:
        pushad
        stc
        call    rt_Channel
        mov     [rt_InChannel], eax
        mov     eax, ebx
        call    rt_StrRoom              ; ECX = room
        mov     [rt_InRoom], ecx
        mov     [rt_InDest], ebx
        mov     dword [ebx], 0
        mov     eax, [rt_InChannel]
        call    rt_SeekTo
        xor     ebp, ebp                ; bytes of the file consumed
        xor     edx, edx                ; DL = 1: a CR waits for its LF
.chunk:
        push    edx
        mov     eax, [rt_InChannel]
        mov     bx, [filehandle+eax*2]
        mov     ecx, RT_CHUNK
        mov     edx, rt_LineBuf
        mov     ah, 3Fh
        int     21h
        pop     edx
        jc      .readfail
        test    eax, eax
        jz      .eof
        mov     ecx, eax
        mov     esi, rt_LineBuf
.byte:
        lodsb
        inc     ebp
        cmp     al, 10
        je      .line
        test    dl, dl
        jz      .nocr
        mov     ah, al
        mov     al, 13
        call    rt_InPut                ; that CR belonged to the text
        mov     al, ah
        xor     dl, dl
.nocr:
        cmp     al, 13
        jne     .put
        mov     dl, 1
        jmp     .nextbyte
.put:
        call    rt_InPut
.nextbyte:
        loop    .byte
        jmp     .chunk
.eof:
        test    dl, dl
        jz      .line
        mov     al, 13
        call    rt_InPut
.line:
        mov     eax, [rt_InChannel]
        add     [filepos+eax*4], ebp
        call    rt_SeekTo               ; give back what was read ahead
        popad
        ret
.readfail:
        mov     eax, [rt_InChannel]
        mov     esi, rt_MsgReadFail
        jmp     rt_ErrorNum
; rt_InPut: one character AL for FileInput's string, dropped when the string
; is full. Preserves all registers.
rt_InPut:
        push    ebx
        push    ecx
        mov     ebx, [rt_InDest]
        mov     ecx, [ebx]
        cmp     ecx, [rt_InRoom]
        jae     .full
        mov     [ebx+4+ecx], al
        inc     dword [ebx]
.full:
        pop     ecx
        pop     ebx
        ret
; ---------------------------------------------------------------------------
; Fileprint: write a string and CR LF at the channel's position
;  IN:  EAX channel, EBX string block (0 reads as empty)
;  OUT: filepos moves past the written line
;  Preserves: all registers
;  Failure: a channel that is not open, a DOS error or a full disk ends the
;           program
; ---------------------------------------------------------------------------
Fileprint:
        pushad
        stc
        call    rt_Channel
        call    rt_SeekTo
        mov     edi, eax
        call    rt_Source
        call    rt_WriteBytes
        mov     esi, rt_CrLf
        mov     ecx, 2
        call    rt_WriteBytes
        popad
        ret
; rt_WriteBytes: write ECX bytes from ESI on channel EDI and move its
; filepos; a short write ends the program. Preserves all registers.
rt_WriteBytes:
        pushad
        jecxz   .done
        mov     bx, [filehandle+edi*2]
        mov     edx, esi
        mov     ah, 40h
        int     21h
        jc      .fail
        cmp     eax, ecx
        jne     .fail
        add     [filepos+edi*4], eax
.done:
        popad
        ret
.fail:
        mov     eax, edi
        mov     esi, rt_MsgWriteFail
        jmp     rt_ErrorNum
; ---------------------------------------------------------------------------
; Get: read bytes at the channel's position into memory; what lies past the
; end of the file is filled with zero bytes
;  IN:  EAX channel, EBX address, ECX count (0 or less: nothing)
;  OUT: filepos moves past the bytes that were read
;  Preserves: all registers
;  Failure: a channel that is not open, a count that does not fit the memory
;           block EBX lies in, or a DOS error ends the program
; ---------------------------------------------------------------------------
Get:
        pushad
        mov     ebp, rt_FindBlock       ; the room: up to the end of the block
        jmp     rt_GetBytes
; ---------------------------------------------------------------------------
; GetString: Get into the characters of an element of a string array, whose
; room ends at the end of the element
;  IN:  EAX channel, EBX address of the characters, ECX count
;  OUT: as Get
;  Preserves: all registers
;  Failure: as Get, with the element in place of the block
; ---------------------------------------------------------------------------
GetString:
        pushad
        mov     ebp, rt_FindRoom        ; the room: up to the end of the element
; rt_GetBytes: the common part of Get and GetString, entered by a jump after
; PUSHAD with EBP = the routine that gives the room at an address
rt_GetBytes:
        stc
        call    rt_Channel
        test    ecx, ecx
        jle     .done
        mov     esi, eax
        push    ecx
        mov     edx, ecx
        mov     eax, ebx
        call    ebp                     ; ECX = room when EBX is in a block
        jc      .free                   ; variables outside blocks: as given
        cmp     edx, ecx
        ja      .toolong
.free:
        pop     ecx
        mov     eax, esi
        call    rt_SeekTo
        mov     edx, ebx
        mov     bx, [filehandle+esi*2]
        mov     ah, 3Fh
        int     21h
        jc      .fail
        add     [filepos+esi*4], eax
        lea     edi, [edx+eax]
        sub     ecx, eax
        xor     eax, eax
        rep     stosb
.done:
        popad
        ret
.toolong:
        mov     eax, esi
        mov     esi, rt_MsgGetTooLong
        jmp     rt_ErrorNum
.fail:
        mov     eax, esi
        mov     esi, rt_MsgReadFail
        jmp     rt_ErrorNum
; ---------------------------------------------------------------------------
; Put: write bytes from memory at the channel's position
;  IN:  EAX channel, EBX address, ECX count (0 or less: nothing)
;  OUT: filepos moves past the written bytes
;  Preserves: all registers
;  Failure: a channel that is not open, a DOS error or a full disk ends the
;           program
; ---------------------------------------------------------------------------
Put:
        pushad
        stc
        call    rt_Channel
        test    ecx, ecx
        jle     .done
        call    rt_SeekTo
        mov     edi, eax
        mov     esi, ebx
        call    rt_WriteBytes
.done:
        popad
        ret
; ---------------------------------------------------------------------------
; Lof: the length of the file open on a channel, in bytes
;  IN:  EAX channel
;  OUT: EBX length
;  Preserves: all other registers; the channel's position is kept
;  Failure: a channel that is not open or a DOS error ends the program
; ---------------------------------------------------------------------------
Lof:
        push    eax
        push    ecx
        push    edx
        push    esi
        stc
        call    rt_Channel
        mov     esi, eax
        mov     bx, [filehandle+esi*2]
        xor     ecx, ecx
        xor     edx, edx
        mov     ax, 4202h
        int     21h
        jc      .fail
        shl     edx, 16
        mov     dx, ax
        mov     ebx, edx
        mov     eax, esi
        call    rt_SeekTo
        pop     esi
        pop     edx
        pop     ecx
        pop     eax
        ret
.fail:
        mov     eax, esi
        mov     esi, rt_MsgReadFail
        jmp     rt_ErrorNum
