# The DOSBox harness, sourced by the case scripts of this folder.
#
# Every case has a fresh directory CASE with
#   CASE/c/      drive C: (the program's root and current directory)
#   CASE/d/      drive D: (the executable, RUNDUMP.COM, KEYS.BIN, and what
#                RUNDUMP.COM writes: EXIT.BIN, SCREEN.BIN, VGA.BIN, PAL.BIN)
#   CASE/home/   HOME for DOSBox, so that nothing is shared between cases
# and one DOSBox session, headless, with a config of its own.
#
# Variables the case scripts set: TOOLS (the build folder holding RUNDUMP.COM
# and dosbox_dump).

DOSBOX_TIMEOUT=${DOSBOX_TIMEOUT:-90}
SKIP=77

skip() { echo "SKIPPED: $*"; exit $SKIP; }
fail() { echo "FAILED: $*"; exit 1; }

# dosbox_prepare CASE: the case's fresh directory.
dosbox_prepare() {
  command -v dosbox > /dev/null 2>&1 || fail "dosbox is not installed (scripts/deps installs it)"
  rm -rf "$1" && mkdir -p "$1/c" "$1/d" "$1/home" || fail "cannot make $1"
  cp "$TOOLS/RUNDUMP.COM" "$1/d/" || fail "no RUNDUMP.COM in $TOOLS"
}

# dosbox_session CASE LINE...: runs DOSBox with the lines as the commands
# of its [autoexec] (after mounting C: and D: and clearing the screen);
# DOSBox's own log goes to CASE/dosbox.log. Answers 1 when DOSBox did not
# end within DOSBOX_TIMEOUT seconds.
dosbox_session() {
  dir=$(cd "$1" && pwd)
  shift
  {
    printf '[sdl]\noutput=surface\n'
    printf '[dosbox]\nmachine=svga_s3\nmemsize=64\ncaptures=%s\n' "$dir/home"
    printf '[cpu]\ncore=dynamic\ncycles=max\n'
    printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
    printf '[midi]\nmpu401=none\nmididevice=none\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n'
    printf '[dos]\nxms=true\nems=false\numb=true\n'
    # DOSBOX_EXTRA: more config lines; a section named again overrides the above
    [ -n "${DOSBOX_EXTRA:-}" ] && printf '%s\n' "$DOSBOX_EXTRA"
    printf '[autoexec]\n@echo off\nmount c "%s" > NUL\nmount d "%s" > NUL\nc:\ncls\n' "$dir/c" "$dir/d"
    for line in "$@"; do printf '%s\n' "$line"; done
    printf 'exit\n'
  } > "$dir/dosbox.conf"
  HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout "$DOSBOX_TIMEOUT" dosbox -conf "$dir/dosbox.conf" -noconsole -exit > "$dir/dosbox.log" 2>&1 < /dev/null
  status=$?
  if [ $status -eq 124 ]; then
    echo "DOSBox did not end within $DOSBOX_TIMEOUT seconds"
    return 1
  fi
  return 0
}

# dosbox_exit CASE: the exit code RUNDUMP.COM saw ("none" when it wrote
# nothing, "not started" when the program could not be started).
dosbox_exit() {
  [ -f "$1/d/EXIT.BIN" ] || { echo none; return; }
  set -- $(od -A n -t u1 "$1/d/EXIT.BIN")
  if [ "$1" = 255 ] && [ "$2" = 255 ]; then echo "not started"; else echo "$1"; fi
}

# dosbox_screen CASE: the final text screen as dosvm --screen prints it.
dosbox_screen() {
  "$TOOLS/dosbox_dump" screen "$1/d/SCREEN.BIN"
}

# files_of ROOT: what a root holds, one path a line, names in lower case
# (DOSBox writes upper-case names), each file with a checksum.
files_of() {
  (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | while read -r f; do
    if [ -f "$f" ]; then echo "$(echo "$f" | tr 'A-Z' 'a-z') $(cksum < "$f")"; else echo "$f" | tr 'A-Z' 'a-z'; fi
  done) | LC_ALL=C sort
}
