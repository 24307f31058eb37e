#!/bin/bash
# Runs shown in dosvm's window, end to end under a virtual X display with a
# window manager: make -run ROOT -window builds the program and runs it in
# the window; after the program's end the window keeps its screen with the
# status strip until a key or the close box. What the window shows is read
# back from pictures of it (window_read: the text of the screen and of the
# strip, or the picture against the final screen), kept in SHOTS_DIR.
#   run_window_tests.sh BIN_DIR WINDOW_READ DAMAGED_EXE SHOTS_DIR
# Exits 77 (skipped) without Xvfb, openbox or xdotool, or while the kit is
# incomplete.
set -u
BIN=$(cd "$1" && pwd)
READ=$2
DAMAGED=$3
SHOTS=$4
failures=0

for tool in Xvfb openbox xdotool; do
  command -v $tool > /dev/null || { echo "skip: $tool is not installed"; exit 77; }
done
[ -x "$BIN/stubit" ] && [ -x "$BIN/dosvm" ] && grep -q '_start' "$BIN/include/code.inc" 2>/dev/null ||
  { echo "skip: stubit, dosvm or the run-time library is not built yet"; exit 77; }

# The display libraries that SDL loads keep some memory to the end of the
# process: a sanitizer build must not count it as dosvm's leak.
export ASAN_OPTIONS=detect_leaks=0
pids=()
W=$(mktemp -d)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -9 "$p" 2> /dev/null; done
  rm -rf "$W"
}
trap cleanup EXIT

# A display of its own (Xvfb takes a free number and tells it), with
# openbox on it. Every call to the display has a time limit.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$W/display" > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$W/display" ] && break; sleep 0.1; done
[ -s "$W/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$W/display")"
unset WAYLAND_DISPLAY
# openbox tells when it manages the display (its --startup command); a window
# made before that may be caught half-way by the window manager's start.
XDG_CONFIG_HOME="$W/config" openbox --sm-disable --startup "sh -c 'echo up > $W/wm'" > "$W/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$W/wm" ] && break; sleep 0.1; done
[ -s "$W/wm" ] || { echo "FAIL: openbox did not start"; cat "$W/wm.log"; exit 1; }
x() { timeout 20 xdotool "$@"; }
mkdir -p "$SHOTS"

A="$W/app"
R="$W/root"
mkdir -p "$A" "$R"
for t in orvik include stubit dosvm make; do ln -s "$BIN/$t" "$A/$t"; done

fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }

# same NAME GOT WANT
same() {
  if [ "$2" = "$3" ]; then echo "ok   $1"; else
    fail "$1" "got"; printf '%s\n' "$2" | sed 's/^/    | /'
    echo "  expected"; printf '%s\n' "$3" | sed 's/^/    | /'
  fi
}

# window TITLE: the id of the window with that title, waiting up to 120 s
# (the first case builds its program on a machine that may be loaded).
window() {
  local id
  for _ in $(seq 1200); do
    id=$(x search --name "^$1\$" 2> /dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# start NAME SOURCE: make builds and runs the source in the window.
start() {
  printf '%b' "$2" > "$A/ov~tmp.bas"
  "$A/make" -normal "$A/ov~tmp.bas" "$A/ov~tmp.exe" "$A" -run "$R" -window \
    > "$W/$1.out" 2> "$W/$1.err" < /dev/null &
  make_pid=$!
  pids+=($make_pid)
}

# held NAME: waits for the held window and takes its picture to SHOTS/NAME.png.
# The title changes once the window shows how the program ended.
held() {
  held_id=$(window "dosvm: the program ended") || {
    fail "$1" "no held window; stderr: $(cat "$W/$1.err"); stdout: $(head -c 300 "$W/$1.out"); \
windows: $(for i in $(x search --name . 2> /dev/null); do x getwindowname "$i"; done | paste -sd '|')"
    return 1
  }
  # Until the window has taken its new size and drawn the strip in it.
  for _ in $(seq 300); do  # up to a minute or more on a loaded machine
    timeout 20 "$READ" grab "$held_id" "$SHOTS/$1.png" 2> /dev/null &&
      "$READ" "$SHOTS/$1.png" strip | grep -q "Press any key or close the window" && break
    sleep 0.2
  done
}

# ends NAME KEYS STATUS: the keys (xdotool names) typed into the held window
# end the run within 20 s; make ends with the program's exit status and the
# window is gone.
ends() {
  x windowactivate --sync "$held_id" > /dev/null 2>&1
  x key $2
  for _ in $(seq 200); do kill -0 $make_pid 2> /dev/null || break; sleep 0.1; done
  if kill -0 $make_pid 2> /dev/null; then fail "$1" "the window stays after $2"; kill $make_pid; return; fi
  wait $make_pid
  local rc=$?
  [ $rc -eq "$3" ] || fail "$1" "make ended with $rc, not $3"
  [ -z "$(x search --name '^dosvm' 2> /dev/null)" ] || fail "$1" "a dosvm window is left"
  [ $rc -eq "$3" ] && echo "ok   $1"
}

ended() { echo "The program ended with exit code $1. Press any key or close the window"; }

# A text program's screen and how it ended stay after its end; what it
# printed also goes to the standard output.
start text 'PRINT "HELLO WINDOW"\r\nPRINT "second line"\r\nOPEN "nothere.txt" FOR INPUT AS 1\r\nPRINT "not printed"\r\n'
if held text; then
  printed='HELLO WINDOW
second line
Run-time error: file not found: nothere.txt'
  same text_screen "$("$READ" "$SHOTS/text.png" screen)" "$printed"
  same text_strip "$("$READ" "$SHOTS/text.png" strip)" "$(ended 1)"
  ends text_any_key space 1
  same text_stdout "$(tr -d '\r' < "$W/text.out")" "$printed"
fi

# A key typed into the window while the program runs reaches it; the close
# box (Alt+F4 of the window manager) ends the wait.
start key 'PRINT "Press a key"\r\nk$ = ""\r\nDO WHILE k$ = ""\r\nk$ = INKEY$\r\nLOOP\r\nPRINT "You typed " + k$\r\n'
if running=$(window dosvm); then
  for _ in $(seq 100); do  # until the program has printed its prompt
    timeout 20 "$READ" grab "$running" "$W/running.png" 2> /dev/null
    [ "$("$READ" "$W/running.png" screen | head -1)" = "Press a key" ] && break
    sleep 0.1
  done
  x windowactivate --sync "$running" > /dev/null 2>&1
  x key q
  if held key; then
    same key_screen "$("$READ" "$SHOTS/key.png" screen)" "Press a key
You typed q"
    same key_strip "$("$READ" "$SHOTS/key.png" strip)" "$(ended 0)"
    ends key_close_box alt+F4 0
  fi
else
  fail key "no window while the program runs; stderr: $(cat "$W/key.err")"
fi

# A graphics program's picture: the final screen, scaled as the window
# showed it while the program ran, above the strip.
start graphics 'SCREEN 13\r\nCOLOR 15, 1\r\nCLS\r\nFOR c = 0 TO 15\r\nFILLBOX c * 20, 0, c * 20 + 17, 17, c\r\nNEXT\r\nLINE 0, 199, 319, 30, 14\r\nLOCATE 12, 10\r\nPRINT "graphics"\r\n'
if held graphics; then
  "$BIN/dosvm" --no-window --png "$W/graphics-final.png" "$A/ov~tmp.exe" > /dev/null
  "$READ" "$SHOTS/graphics.png" scaled "$W/graphics-final.png" &&
    echo "ok   graphics_picture" || fail graphics_picture "the window is not the final screen scaled"
  same graphics_strip "$("$READ" "$SHOTS/graphics.png" strip)" "$(ended 0)"
  ends graphics_any_key Return 0
fi

# A program back in the text mode after graphics, ending at once: the held
# window shows the text screen at its own size (not at the graphics' scale,
# which would not fit the display).
start back_to_text 'SCREEN 13\r\nPSET 10, 10, 4\r\nFOR i = 1 TO 30000000\r\nNEXT\r\nSCREEN 3\r\nPRINT "back in text"\r\n'
if held back_to_text; then
  same back_to_text_screen "$("$READ" "$SHOTS/back_to_text.png" screen)" "back in text"
  size=$(x getwindowgeometry "$held_id" | sed -n 's/.*Geometry: \([0-9]*\)x[0-9]*/\1/p')
  [ -n "$size" ] && [ "$size" -le 1024 ] && echo "ok   back_to_text_width" ||
    fail back_to_text_width "the held window is $size pixels wide"
  ends back_to_text_any_key space 0
fi

# A program that faults: the reason dosvm gives on its standard error stands
# in the strip above the exit code.
start fault 'PRINT "before the fault"\r\nASM\r\nud2\r\nEND ASM\r\nPRINT "not printed"\r\n'
if held fault; then
  same fault_screen "$("$READ" "$SHOTS/fault.png" screen)" "before the fault"
  strip=$("$READ" "$SHOTS/fault.png" strip)
  ends fault_any_key x 125
  reason=$(grep '^dosvm: ' "$W/fault.err")
  case "$reason" in "dosvm: invalid opcode at "*) ;; *) fail fault_reason "stderr: $(cat "$W/fault.err")";; esac
  same fault_strip "$(echo "$strip" | head -n -1 | paste -sd ' ')
$(echo "$strip" | tail -1)" "$reason
$(ended 125)"
fi

# A program that cannot be started: the loader's reason, as on stderr, with
# dosvm's exit code for it.
cp "$DAMAGED" "$W/damaged.exe"
"$BIN/dosvm" --window --hold "$W/damaged.exe" > /dev/null 2> "$W/damaged.err" < /dev/null &
make_pid=$!
pids+=($make_pid)
if held damaged; then
  strip=$("$READ" "$SHOTS/damaged.png" strip)
  x windowactivate --sync "$held_id" > /dev/null 2>&1
  x key space
  wait $make_pid
  same damaged_exit_code "$?" 66
  reason=$(grep '^dosvm: ' "$W/damaged.err")
  case "$reason" in "dosvm: $W/damaged.exe "*) ;; *) fail damaged_reason "stderr: $(cat "$W/damaged.err")";; esac
  same damaged_strip "$(echo "$strip" | head -n -1 | paste -sd ' ')
$(echo "$strip" | tail -1)" "$reason
$(ended 66)"
fi

# Without a display the program's output goes to the standard output and
# nothing waits: make runs dosvm as without -window, and dosvm's --hold
# does not wait on a window of a display-less driver.
printf 'PRINT "Hello, world!"\r\n' > "$A/ov~tmp.bas"
out=$(env -u DISPLAY timeout 60 "$A/make" -normal "$A/ov~tmp.bas" "$A/ov~tmp.exe" "$A" -run "$R" -window 2> "$W/nodisplay.err" < /dev/null)
same no_display_make "$out|$?|$(cat "$W/nodisplay.err")" "Hello, world!|0|"
out=$(env -u DISPLAY timeout 60 "$BIN/dosvm" --window --hold "$A/ov~tmp.exe" 2> /dev/null < /dev/null)
same no_display_dosvm_hold "$out|$?" "Hello, world!|0"

[ $failures -eq 0 ] || exit 1
exit 0
