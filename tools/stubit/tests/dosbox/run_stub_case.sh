#!/bin/sh
# The DOS extender stub's own cases in DOSBox, with hand-made executables
# (payload.inc: the stub from the build, then a payload written with NASM
# data directives), so that headers stubit never writes can be tried.
# Every case is one DOSBox session; several programs in one session show
# that each exit leaves DOS as it found it.
# usage: run_stub_case.sh CASE STUB_DIR TOOLS WORK_DIR
#   CASE      exit, faults, handler_fault, timer, graphics, damaged, memory,
#             small, ctrl_break, rm_vectors, no_vcpi, lfb, write_string or
#             host_memory
#   STUB_DIR  the folder of the built stub.bin
#   TOOLS     the folder of RUNDUMP.COM and dosbox_dump (tests/dosbox)
CASE=$1 STUB=$2 TOOLS=$3 WORK=$4
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../../../../tests/dosbox/dosbox.sh"
command -v nasm > /dev/null 2>&1 || skip "nasm is not installed"
[ -f "$STUB/stub.bin" ] || fail "no stub.bin in $STUB"
dir=$WORK/$CASE
dosbox_prepare "$dir"
result=0

# build NAME SOURCE [NASM OPTIONS]: D:\NAME.EXE from SOURCE.asm
build() {
  name=$1 src=$2
  shift 2
  # (from the case's folder: NASM looks in the current folder first)
  (cd "$dir" && nasm -f bin -I"$STUB/" -I"$HERE/" "$@" -o "$dir/d/$name.EXE" "$HERE/$src.asm") ||
    fail "cannot assemble $src.asm $*"
}
# run NAME...: each program through RUNDUMP.COM, keeping its exit code in
# D:\NAME.XIT (the screen accumulates: there is no CLS between them)
run() {
  for name in "$@"; do
    set -- "$@" "D:\\RUNDUMP.COM D:\\$name.EXE" "copy D:\\EXIT.BIN D:\\$name.XIT > NUL"
    shift
  done
  dosbox_session "$dir" "$@" || fail "$CASE: DOSBox did not end (a hang)"
}
exit_of() {  # NAME: the exit code RUNDUMP.COM saw for it
  [ -f "$dir/d/$1.XIT" ] || { echo none; return; }
  od -A n -t u1 -N 1 "$dir/d/$1.XIT" | tr -d ' '
}
check_exit() {  # NAME WANT
  got=$(exit_of "$1")
  [ "$got" = "$2" ] || { echo "$CASE: $1 ended with exit code $got, expected $2"; result=1; }
}
# check_screen: the final screen's text lines, without empty ones, compared
# with the expected lines on standard input
check_screen() {
  dosbox_screen "$dir" | sed -n '2,/^===== colours/p' | sed '$d' | grep -v '^ *$' > "$dir/screen.txt"
  if ! diff -u - "$dir/screen.txt"; then echo "$CASE: the screen (+) differs"; result=1; fi
}
# check_colours: the final screen's runs of colours other than 07 (as
# dosvm --screen prints them) compared with the lines on standard input
check_colours() {
  dosbox_screen "$dir" | sed '1,/^===== colours/d' > "$dir/colours.txt"
  if ! diff -u - "$dir/colours.txt"; then echo "$CASE: the colours (+) differ"; result=1; fi
}

case $CASE in
  exit)  # a normal exit: DOS output, BIOS output, a relocated address, the
         # code; INT 20h ends the program through the stub too
    build HELLO hello
    build HELLO20 hello -DEND_INT20
    run HELLO20 HELLO
    check_exit HELLO20 0
    check_exit HELLO 7
    check_screen <<'END'
Hello from the extender
f
Hello from the extender
f
END
    ;;
  faults)  # faults name their place and end with 125; DOS runs on afterwards
    build FAULT fault
    build GPFAULT fault -DGP_FAULT
    build HELLO hello
    run FAULT GPFAULT HELLO
    check_exit FAULT 125
    check_exit GPFAULT 125
    check_exit HELLO 7
    check_screen <<'END'
>
divide error at 0x0040000F (crash_here+0x2) in D:\FAULT.EXE
>
general protection fault at 0x00400013 (crash_here+0x6) in D:\GPFAULT.EXE
Hello from the extender
f
END
    ;;
  handler_fault)  # a fault in the program's timer handler, before its EOI,
                  # and a program that masks every IRQ: the clock still
                  # runs for the next program
    build IRQFAULT irqfault
    build MASKED irqfault -DMASK_IRQS
    build TIMER timer
    run IRQFAULT MASKED TIMER
    check_exit IRQFAULT 125
    check_exit MASKED 0
    check_exit TIMER 0
    check_screen <<'END'
divide error at 0x0040000F (tick_fault+0x2) in D:\IRQFAULT.EXE
timer handlers ok
END
    ;;
  timer)  # handlers of INT 1Ch and INT 08h at the BIOS clock's rate
    build TIMER timer
    build HELLO hello
    run TIMER HELLO
    check_exit TIMER 0
    check_exit HELLO 7
    check_screen <<'END'
timer handlers ok
Hello from the extender
f
END
    ;;
  graphics)  # a program that leaves mode 13h: text mode 3 again for DOS
    build GRAPHICS graphics
    run GRAPHICS
    check_exit GRAPHICS 0
    mode=$(od -A n -t u1 -j 4000 -N 1 "$dir/d/SCREEN.BIN" | tr -d ' ')
    [ "$mode" = 3 ] || { echo "$CASE: video mode $mode after the program, expected 3"; result=1; }
    ;;
  damaged)  # damaged files: one line naming the file and the fault, exit 1
            # (HUGEZERO: three quarters of the 63424 KiB block DOSBox's XMS
            # driver offers at memsize=64 are free for it)
    build BADMAGIC hello -DBAD_MAGIC
    build BADVERS hello -DBAD_VERSION
    build BADRELOC hello -DBAD_RELOC
    build BADENTRY hello -DENTRY_OUTSIDE
    build HUGEZERO hello -DHUGE_ZERO
    build HELLO hello
    size=$(wc -c < "$dir/d/HELLO.EXE")
    head -c $((size - 100)) "$dir/d/HELLO.EXE" > "$dir/d/CUTIMAGE.EXE"
    stub=$(wc -c < "$STUB/stub.bin")
    head -c $(((stub + 15) / 16 * 16 + 20)) "$dir/d/HELLO.EXE" > "$dir/d/CUTHDR.EXE"
    head -c "$stub" "$dir/d/HELLO.EXE" > "$dir/d/STUBONLY.EXE"
    run BADMAGIC BADVERS BADRELOC BADENTRY HUGEZERO CUTIMAGE CUTHDR STUBONLY HELLO
    for name in BADMAGIC BADVERS BADRELOC BADENTRY HUGEZERO CUTIMAGE CUTHDR STUBONLY; do
      check_exit $name 1
    done
    check_exit HELLO 7
    check_screen <<'END'
D:\BADMAGIC.EXE: the file is damaged (bad program header).
D:\BADVERS.EXE: the program was made for another version of the extender.
D:\BADRELOC.EXE: the file is damaged (a relocation lies outside the image).
D:\BADENTRY.EXE: the file is damaged (bad program header).
D:\HUGEZERO.EXE: not enough extended memory to run this program: it needs more t
han 4 GiB, 47568 KiB are free.
D:\CUTIMAGE.EXE: the file is damaged (cut short).
D:\CUTHDR.EXE: the file is damaged (cut short).
D:\STUBONLY.EXE: the file is damaged (cut short).
Hello from the extender
f
END
    ;;
  memory)  # no XMS driver: memory from INT 15h, A20 through the ports; too
           # little memory: a refusal that names what is needed (image,
           # zero-filled part and symbols: 12 KiB, and the stack) and what
           # is free (the extended memory less the 64 KiB of the HMA)
    build HELLO hello
    DOSBOX_EXTRA='[dos]
xms=false' run HELLO
    check_exit HELLO 7
    check_screen <<'END'
Hello from the extender
f
END
    dosbox_prepare "$dir"
    build HELLO hello
    DOSBOX_EXTRA='[dos]
xms=false
[dosbox]
memsize=2' run HELLO
    check_exit HELLO 1
    check_screen <<'END'
D:\HELLO.EXE: not enough extended memory to run this program: it needs 3088 KiB,
 960 KiB are free.
END
    ;;
  host_memory)  # as the client of a DPMI host (DOSBOX_ENV=hdpmi): more
                # memory than the host has is refused with what is needed
                # (its parts in whole pages: 12 KiB, the stack of 100 MiB,
                # the symbols' 4 KiB, and a page to align the host's block)
                # and the host's largest free block (below 64 MiB: a number
                # of at most five digits); DOS runs the next program
    [ "${DOSBOX_ENV:-}" = hdpmi ] || skip "host_memory needs DOSBOX_ENV=hdpmi"
    build BIGSTACK hello -DSTACK=6400000h
    build HELLO hello
    run BIGSTACK HELLO
    check_exit BIGSTACK 1
    check_exit HELLO 7
    dosbox_screen "$dir" | sed -n '2,4p' | sed 's/^ KiB, [0-9]\{1,5\} KiB are free\.$/ KiB, N KiB are free./' > "$dir/screen.txt"
    diff -u - "$dir/screen.txt" <<'END' || { echo "$CASE: the screen (+) differs"; result=1; }
D:\BIGSTACK.EXE: not enough extended memory to run this program: it needs 102420
 KiB, N KiB are free.
Hello from the extender
END
    ;;
  small)  # a 4 MiB machine (3008 KiB of XMS: 4 MiB less the first MiB and
          # the HMA): the stack the header asks for decides; with an
          # expanded-memory manager holding the memory the message says so
    build STACK1M hello -DSTACK=100000h
    build STACK3M hello -DSTACK=300000h
    DOSBOX_EXTRA='[dosbox]
memsize=4' run STACK3M STACK1M
    check_exit STACK3M 1
    check_exit STACK1M 7
    check_screen <<'END'
D:\STACK3M.EXE: not enough extended memory to run this program: it needs 3088 Ki
B, 3008 KiB are free.
Hello from the extender
f
END
    dosbox_prepare "$dir"
    build STACK1M hello -DSTACK=100000h
    DOSBOX_EXTRA='[dos]
xms=false
ems=true
[dosbox]
memsize=4' run STACK1M
    check_exit STACK1M 1
    check_screen <<'END'
D:\STACK1M.EXE: not enough extended memory to run this program: it needs 1040 Ki
B, 0 KiB are free.
An expanded-memory (EMS) manager is loaded and holds memory: give it less, or st
art DOS without it.
END
    ;;
  ctrl_break)  # Ctrl-Break (the BIOS's INT 1Bh) and Ctrl-C (its key in the
               # BIOS buffer) stop a loop that calls neither DOS nor the
               # BIOS, and one that reads keys through the BIOS: exit code
               # 255, the message; DOS runs the next program as before
    build BREAK brk -DBIOS_BREAK
    build WAIT brk
    build HELLO hello
    run BREAK WAIT HELLO
    check_exit BREAK 255
    check_exit WAIT 0
    check_exit HELLO 7
    check_screen <<'END'
The program was stopped (Ctrl-Break).
not stopped
Hello from the extender
f
END
    dosbox_prepare "$dir"
    build CTRLC brk
    build READKEY brk -DREAD_KEY
    printf '\003\056' > "$dir/d/KEYS.BIN"  # ASCII 03h, scan code 2Eh
    run CTRLC READKEY
    check_exit CTRLC 255
    check_exit READKEY 255
    check_screen <<'END'
The program was stopped (Ctrl-Break).
The program was stopped (Ctrl-Break).
END
    ;;
  rm_vectors)  # a real-mode vector the program set with DPMI 0201h is put
               # back at its exit: the next program finds the old one
    build SETVEC rmvec -DSET
    build SHOWVEC rmvec
    run SETVEC SHOWVEC
    check_exit SETVEC 0
    check_exit SHOWVEC 0
    dosbox_screen "$dir" | sed -n '2,4p' > "$dir/vectors.txt"
    old=$(sed -n 1p "$dir/vectors.txt")
    [ "$old" != "1234:5678" ] || { echo "$CASE: vector 60h was 1234:5678 before the program set it"; result=1; }
    printf '%s\n' "$old" 1234:5678 "$old" | diff -u - "$dir/vectors.txt" ||
      { echo "$CASE: the vectors (+) differ: set, then put back"; result=1; }
    ;;
  no_vcpi)  # V86 mode without VCPI (DOSBOX_ENV=jemm_novcpi): refused with
            # the message, exit code 1, twice
    [ "${DOSBOX_ENV:-}" = jemm_novcpi ] || skip "no_vcpi needs DOSBOX_ENV=jemm_novcpi"
    build HELLO hello
    build HELLO20 hello -DEND_INT20
    run HELLO HELLO20
    check_exit HELLO 1
    check_exit HELLO20 1
    check_screen <<'END'
This program cannot run in virtual 8086 mode: start DOS without an expanded-memo
ry manager.
This program cannot run in virtual 8086 mode: start DOS without an expanded-memo
ry manager.
END
    ;;
  lfb)  # DPMI 0800h: the frame buffer reachable where the call says (on
        # the DOSBOX_ENV machine the test names: under VCPI paging is on)
    build LFB lfb
    build HELLO hello
    run LFB HELLO
    check_exit LFB 0
    check_exit HELLO 7
    check_screen <<'END'
lfb ok
Hello from the extender
f
END
    ;;
  write_string)  # INT 10h AH=13h with a flat pointer: texts and cell pairs,
                 # the cursor moved or kept, the teletype's commands, a null
                 # selector; texts longer than the transfer buffer
    build WSTEXT writestr
    run WSTEXT
    check_exit WSTEXT 0
    check_screen <<'END'
yellow!
                stay
abc
de
dc
 e
0106 0106 0107 0107 0602 0902 registers kept
null selector refused
END
    check_colours <<'END'
row 1: 0-5=1E
row 3: 16-19=2F
row 5: 0-0=4F 1-1=1E 2-2=2F
row 6: 0-1=4F
row 8: 0-1=1E
row 9: 1-1=1E
END
    a80=$(printf '%80s' '' | tr ' ' A)
    dosbox_prepare "$dir"
    build WSLONG writestr -DLONG
    run WSLONG
    check_exit WSLONG 0
    {
      for row in $(seq 24); do echo "$a80"; done
      printf '%48s0123456789ABCDEFGHIJ  1844\n' '' | sed 's/^ \{48\}/'"$(printf '%48s' '' | tr ' ' A)"'/'
    } | check_screen
    dosbox_prepare "$dir"
    build WSPAIRS writestr -DLONG -DPAIRS
    run WSPAIRS
    check_exit WSPAIRS 0
    {
      for row in $(seq 23); do echo "$a80"; done
      printf '%s0123456789ABCDEF\n' "$(printf '%64s' '' | tr ' ' A)"
      printf 'GHIJ%66s0000\n' ''
    } | check_screen
    ;;
  *) fail "no case $CASE" ;;
esac
[ $result -eq 0 ] || fail "stub case $CASE (in $dir)"
echo "passed: stub case $CASE"
