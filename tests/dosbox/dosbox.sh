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
#
# DOSBOX_ENV (from the test's environment) picks the DOS machine every
# session of the case runs on:
#   plain       (or unset) real mode, DOSBox's XMS driver
#   hdpmi       plain, with a resident DPMI host (HDPMI32 -r)
#   jemm        V86 mode: a memory manager with VCPI, EMS and XMS (JEMMEX LOAD;
#               DOSBox's XMS, EMS and UMBs off, as it wants)
#   jemm_hdpmi  jemm, with the DPMI host on top (it runs on VCPI)
#   jemm_novcpi V86 mode without VCPI (JEMMEX LOAD NOVCPI)
#   jemm386     V86 mode: the same manager without XMS of its own, beside
#               DOSBox's XMS driver (JEMM386 LOAD; EMS and UMBs off)
# The third-party host programs are test fixtures taken from DOS_HOSTS
# (default /work/shared/dos-hosts) at test time: without them such a case
# is skipped. They are never part of the kit.
DOS_HOSTS=${DOS_HOSTS:-/work/shared/dos-hosts}

DOSBOX_TIMEOUT=${DOSBOX_TIMEOUT:-90}
SKIP=77

skip() { echo "SKIPPED: $*"; exit $SKIP; }
fail() { echo "FAILED: $*"; exit 1; }

# dosbox_prepare CASE: the case's fresh directory (with the host programs
# DOSBOX_ENV needs in CASE/d).
dosbox_prepare() {
  command -v dosbox > /dev/null 2>&1 || fail "dosbox is not installed (scripts/deps installs it)"
  rm -rf "$1" && mkdir -p "$1/c" "$1/d" "$1/home" || fail "cannot make $1"
  cp "$TOOLS/RUNDUMP.COM" "$1/d/" || fail "no RUNDUMP.COM in $TOOLS"
  hosts=""
  case ${DOSBOX_ENV:-plain} in
    plain) ;;
    hdpmi) hosts=HDPMI32.EXE ;;
    jemm|jemm_novcpi) hosts=JEMMEX.EXE ;;
    jemm_hdpmi) hosts="JEMMEX.EXE HDPMI32.EXE" ;;
    jemm386) hosts=JEMM386.EXE ;;
    *) fail "unknown DOSBOX_ENV $DOSBOX_ENV" ;;
  esac
  for host in $hosts; do
    [ -f "$DOS_HOSTS/$host" ] || skip "no $DOS_HOSTS/$host (the $DOSBOX_ENV machine needs it)"
    cp "$DOS_HOSTS/$host" "$1/d/" || fail "cannot copy $host"
  done
}

# env_config, env_commands: the [dos] lines and the autoexec commands (run
# before the case's own, the screen cleared after them) of DOSBOX_ENV.
env_config() {
  case ${DOSBOX_ENV:-plain} in
    jemm386) printf '[dos]\nxms=true\nems=false\numb=false\n' ;;
    jemm*) printf '[dos]\nxms=false\nems=false\numb=false\n' ;;
  esac
}
env_commands() {
  case ${DOSBOX_ENV:-plain} in
    hdpmi) printf '%s\n' 'D:\HDPMI32.EXE -r > NUL' cls ;;
    jemm) printf '%s\n' 'D:\JEMMEX.EXE LOAD > NUL' cls ;;
    jemm_hdpmi) printf '%s\n' 'D:\JEMMEX.EXE LOAD > NUL' 'D:\HDPMI32.EXE -r > NUL' cls ;;
    jemm386) printf '%s\n' 'D:\JEMM386.EXE LOAD > NUL' cls ;;
    jemm_novcpi) printf '%s\n' 'D:\JEMMEX.EXE LOAD NOVCPI > NUL' cls ;;
  esac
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
    env_config
    # DOSBOX_EXTRA: more config lines; a section named again overrides the above
    [ -n "${DOSBOX_EXTRA:-}" ] && printf '%s\n' "$DOSBOX_EXTRA"
    printf '[autoexec]\n@echo off\nmount c "%s" > NUL\nmount d "%s" > NUL\nc:\ncls\n' "$dir/c" "$dir/d"
    env_commands
    for line in "$@"; do printf '%s\n' "$line"; done
    printf 'exit\n'
  } > "$dir/dosbox.conf"
  HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 "$DOSBOX_TIMEOUT" dosbox -conf "$dir/dosbox.conf" -noconsole -exit > "$dir/dosbox.log" 2>&1 < /dev/null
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

# compare_with_dosvm CASE PROGRAM ARGS WANT_EXIT [PICTURE_KIND REFERENCE_PNG]:
# runs C:\PROGRAM (already in CASE/c, as it was in CASE/root for dosvm) in
# DOSBox and compares it with dosvm's run: the exit code WANT_EXIT, the
# screen CASE/dosvm.screen (dosvm --screen's dump) or, for PICTURE_KIND
# mode13, the picture with REFERENCE_PNG (dosbox_dump compare13: pixel by
# pixel but for the glyphs of text, drawn in the BIOS's font), and the files of
# CASE/root with those of CASE/c. Answers 0 when all agree.
compare_with_dosvm() {
  dir=$1 program=$2 args=$3 want_exit=$4 picture=${5:-} reference=${6:-}
  dosbox_session "$dir" "D:\\RUNDUMP.COM $program $args" || return 1
  got_exit=$(dosbox_exit "$dir")
  result=0
  if [ "$got_exit" != "$want_exit" ]; then
    echo "exit code in DOSBox: $got_exit, in dosvm: $want_exit"
    result=1
  fi
  case $picture in
    mode13)
      if [ ! -f "$dir/d/VGA.BIN" ]; then
        echo "the program left no mode 13h picture in DOSBox"
        result=1
      elif ! "$TOOLS/dosbox_dump" png "$dir/d/VGA.BIN" "$dir/d/PAL.BIN" "$dir/dosbox.png" ||
           ! "$TOOLS/dosbox_dump" compare13 "$reference" "$dir/d/VGA.BIN" "$dir/d/PAL.BIN"; then
        echo "the picture in DOSBox ($dir/dosbox.png) differs from $reference"
        result=1
      fi ;;
    vesa) ;;
    *)
      if ! dosbox_screen "$dir" > "$dir/dosbox.screen" || ! diff -u "$dir/dosvm.screen" "$dir/dosbox.screen"; then
        echo "the screen in DOSBox (+) differs from dosvm's (-)"
        result=1
      fi ;;
  esac
  files_of "$dir/root" > "$dir/dosvm.files"
  files_of "$dir/c" > "$dir/dosbox.files"
  if ! diff -u "$dir/dosvm.files" "$dir/dosbox.files"; then
    echo "the files the program left in DOSBox (+) differ from dosvm's (-)"
    result=1
  fi
  return $result
}

# dosvm_screen OUTPUT: the screen dump at the end of dosvm --screen's output.
dosvm_screen() {
  sed -n '/^===== screen /,$p' "$1"
}
