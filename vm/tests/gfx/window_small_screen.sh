#!/bin/bash
# dosvm's window on a small display (800x600 under Xvfb, with openbox): the
# window keeps a size that fits the display through mode changes (mode 13h
# scaled by a whole factor that fits, 1024x768 made smaller with its aspect
# kept, the text screen after graphics at its own size); while gdb holds the
# program at a breakpoint the window shows the screen as it is, and closing
# it then ends the session (dosvm ends, gdb loses the connection).
#   window_small_screen.sh ORVIK DOSVM WINDOW_READ SHOTS_DIR
# Exits 77 (skipped) without Xvfb, openbox, xdotool or gdb.
set -u
ORVIK=$(realpath "$1") DOSVM=$(realpath "$2") READ=$(realpath "$3") SHOTS=$(realpath -m "$4")
failures=0
for tool in Xvfb openbox xdotool gdb; do
  command -v $tool > /dev/null || { echo "skip: $tool is not installed"; exit 77; }
done
export ASAN_OPTIONS=detect_leaks=0  # the display libraries SDL loads keep memory to the end
pids=()
W=$(mktemp -d)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -9 "$p" 2> /dev/null; done
  rm -rf "$W"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$W/display" > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$W/display" ] && break; sleep 0.1; done
[ -s "$W/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$W/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
XDG_CONFIG_HOME="$W/config" openbox --sm-disable --startup "sh -c 'echo up > $W/wm'" > "$W/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$W/wm" ] && break; sleep 0.1; done
[ -s "$W/wm" ] || { echo "FAIL: openbox did not start"; cat "$W/wm.log"; exit 1; }
x() { timeout 20 xdotool "$@"; }
mkdir -p "$SHOTS"
cd "$W" || exit 1

fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }
same() {
  if [ "$2" = "$3" ]; then echo "ok   $1"; else fail "$1" "got '$2', expected '$3'"; fi
}

# compile NAME SOURCE [-g]: NAME.EXE in capitals, as orvik names it (with -g
# also NAME.ELF and NAME.DBG).
compile() {
  printf '%b' "$2" > "$1.bas"
  TEMP=$W TMP= "$ORVIK" -bas "$1.bas" -asm "$1.asm" -exe "$1.exe" ${3:-} > "$1.orvik" 2>&1 < /dev/null ||
    { fail "$1" "orvik: $(cat "$1.orvik")"; return 1; }
}

# window TITLE: the id of the window with that title (up to 60 s).
window() {
  local id
  for _ in $(seq 600); do
    id=$(x search --name "^$1\$" 2> /dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# geometry ID: "X Y WIDTH HEIGHT" of the window's inside on the display.
geometry() {
  x getwindowgeometry "$1" | tr -s ' ,x:' ' ' | awk '/Position/ { X = $2; Y = $3 } /Geometry/ { print X, Y, $2, $3 }'
}

# fits NAME ID: the window's inside lies on the 800x600 display (waiting up
# to 20 s: the window manager may move it after it has taken its size).
fits() {
  local g
  for _ in $(seq 200); do
    g=$(geometry "$2")
    set -- "$1" "$2" $g
    if [ $# -eq 6 ] && [ "$3" -ge 0 ] && [ "$4" -ge 0 ] && [ $(($3 + $5)) -le 800 ] && [ $(($4 + $6)) -le 600 ]; then
      echo "ok   $1 ($5x$6 at $3,$4)"
      return 0
    fi
    sleep 0.1
  done
  fail "$1" "the window is '$g' on an 800x600 display"
}

# settled NAME ID WIDTH HEIGHT: waits until the window's inside has that size.
settled() {
  local g
  for _ in $(seq 200); do
    g=$(geometry "$2" | cut -d' ' -f3-)
    [ "$g" = "$3 $4" ] && { echo "ok   $1"; return 0; }
    sleep 0.1
  done
  fail "$1" "the window is $g, not $3 $4"
}

# close ID PID NAME: Alt+F4 (openbox's close) ends the process within 20 s.
close() {
  x windowactivate --sync "$1" > /dev/null 2>&1
  x key alt+F4
  for _ in $(seq 200); do kill -0 "$2" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$2" 2> /dev/null; then fail "$3" "dosvm stays after the window is closed"; kill "$2"; return 1; fi
  echo "ok   $3"
}

wait_key='k$ = ""\r\nDO WHILE k$ = ""\r\nk$ = INKEY$\r\nLOOP\r\n'

# Mode 13h: twice its size (three times would not fit 800x600), its picture
# as the program drew it.
if compile mode13 "SCREEN 13h\r\nCOLOR 15, 1\r\nCLS\r\nLOCATE 12, 10\r\nPRINT \"graphics\"\r\n$wait_key"; then
  "$DOSVM" --window MODE13.EXE > mode13.out 2> mode13.err < /dev/null &
  pid=$!
  pids+=($pid)
  if id=$(window dosvm); then
    settled mode13_twice "$id" 640 400
    fits mode13_fits "$id"
    timeout 20 "$READ" grab "$id" "$SHOTS/mode13.png"
    close "$id" $pid mode13_closed
  else
    fail mode13 "no window: $(cat mode13.err)"
  fi
fi

# 1024x768 is larger than the display: the window is made smaller to the
# display's height less the frame, 4:3 kept (within a pixel of rounding).
if compile vesa "SCREEN 105h\r\nFILLBOX 0, 0, 1023, 767, 2\r\nFILLBOX 0, 0, 511, 383, 14\r\n$wait_key"; then
  "$DOSVM" --window VESA.EXE > vesa.out 2> vesa.err < /dev/null &
  pid=$!
  pids+=($pid)
  if id=$(window dosvm); then
    for _ in $(seq 200); do  # until the mode's size has been taken
      set -- $(geometry "$id")
      [ $# -eq 4 ] && [ "$3" != 640 ] && break
      sleep 0.1
    done
    fits vesa_fits "$id"
    set -- $(geometry "$id")
    if [ $# -eq 4 ] && [ "$3" -lt 1024 ] && [ $((3 * $3 - 4 * $4)) -le 4 ] && [ $((4 * $4 - 3 * $3)) -le 4 ]; then
      echo "ok   vesa_aspect ($3x$4)"
    else
      fail vesa_aspect "the window is $* for a 1024x768 screen"
    fi
    timeout 20 "$READ" grab "$id" "$SHOTS/vesa.png"
    close "$id" $pid vesa_closed
  else
    fail vesa "no window: $(cat vesa.err)"
  fi
fi

# Back in the text mode after graphics: the text screen at its own size.
if compile back "SCREEN 13h\r\nPSET 10, 10, 4\r\nFOR i = 1 TO 3000000\r\nNEXT\r\nSCREEN 3\r\nPRINT \"back in text\"\r\n$wait_key"; then
  "$DOSVM" --window BACK.EXE > back.out 2> back.err < /dev/null &
  pid=$!
  pids+=($pid)
  if id=$(window dosvm); then
    settled back_text_size "$id" 640 400
    fits back_fits "$id"
    for _ in $(seq 100); do
      timeout 20 "$READ" grab "$id" "$SHOTS/back.png" 2> /dev/null
      [ "$("$READ" "$SHOTS/back.png" screen)" = "back in text" ] && break
      sleep 0.1
    done
    same back_screen "$("$READ" "$SHOTS/back.png" screen)" "back in text"
    close "$id" $pid back_closed
  else
    fail back "no window: $(cat back.err)"
  fi
fi

# gdb holds the program at line 3, after it has printed two lines: the
# window shows them meanwhile. gdb waits in a shell loop for the file
# "looked" before it lets the program go on to its end.
# debug NAME: starts dosvm with gdb at line 3; gdb_pid, dosvm_pid, id.
debug() {
  rm -f looked
  "$DOSVM" --window --timeout 120 --gdb 0 DBG.EXE > "$1.out" 2> "$1.err" < /dev/null &
  dosvm_pid=$!
  pids+=($dosvm_pid)
  local port=
  for _ in $(seq 200); do
    port=$(sed -n 's/^dosvm: waiting for gdb on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1.err")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { fail "$1" "dosvm does not wait for gdb: $(cat "$1.err")"; return 1; }
  timeout 120 gdb -batch -nx -ex "set confirm off" -ex "file DBG.ELF" -ex "target remote 127.0.0.1:$port" \
    -ex "break BasLine3" -ex "continue" -ex "shell while [ ! -e looked ]; do sleep 0.1; done" \
    -ex "continue" > "$1.gdb" 2>&1 &
  gdb_pid=$!
  pids+=($gdb_pid)
  id=$(window dosvm) || { fail "$1" "no window: $(cat "$1.err")"; return 1; }
  for _ in $(seq 600); do grep -q "^Breakpoint 1, " "$1.gdb" && break; sleep 0.1; done
  grep -q "^Breakpoint 1, " "$1.gdb" || { fail "$1" "gdb did not stop: $(cat "$1.gdb")"; return 1; }
}

printed='before the break
second line'
if compile dbg 'PRINT "before the break"\r\nPRINT "second line"\r\nPRINT "after the break"\r\n' -g; then
  if debug held_drawn; then
    for _ in $(seq 100); do
      timeout 20 "$READ" grab "$id" "$SHOTS/held_by_gdb.png" 2> /dev/null
      [ "$("$READ" "$SHOTS/held_by_gdb.png" screen)" = "$printed" ] && break
      sleep 0.1
    done
    same held_by_gdb_screen "$("$READ" "$SHOTS/held_by_gdb.png" screen)" "$printed"
    touch looked
    wait $gdb_pid
    wait $dosvm_pid
    same held_by_gdb_exit "$?" 0
    grep -q "exited normally" held_drawn.gdb && echo "ok   held_by_gdb_ran_on" ||
      fail held_by_gdb_ran_on "gdb: $(cat held_drawn.gdb)"
  fi
  # Closing the window while gdb holds the program ends dosvm; gdb, still
  # connected, finds the connection closed.
  if debug held_closed; then
    close "$id" $dosvm_pid held_by_gdb_closed && { wait $dosvm_pid; same held_by_gdb_closed_exit "$?" 0; }
    grep -q "the window was closed" held_closed.err && echo "ok   held_by_gdb_closed_reason" ||
      fail held_by_gdb_closed_reason "stderr: $(cat held_closed.err)"
    touch looked
    wait $gdb_pid
    grep -q -i "connection closed\|remote communication error\|not being run" held_closed.gdb &&
      echo "ok   held_by_gdb_gdb_told" || fail held_by_gdb_gdb_told "gdb: $(cat held_closed.gdb)"
  fi
fi

[ $failures -eq 0 ] || exit 1
exit 0
