#!/bin/sh
# Runs a command under a virtual X server of its own with a window manager,
# for the tests whose point is how real windows are stacked and focused.
# Xvfb picks a free display itself, so any number of these run side by
# side; openbox manages the windows. Both end with the command. Exits 77
# (skipped) when Xvfb or openbox is missing.
set -u
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
  echo "Xvfb or openbox is not installed"
  exit 77
fi
work=$(mktemp -d)
xvfb=""
wm=""
finish() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

# Wait up to ten seconds for a file to appear with some content.
await() {
  n=0
  while [ ! -s "$1" ]; do
    n=$((n + 1))
    if [ $n -gt 100 ]; then
      echo "$2"
      return 1
    fi
    sleep 0.1
  done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
await "$work/display" "Xvfb did not start" || { cat "$work/xvfb.log"; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY
# A configuration of its own: nothing from the user's desktop leaks in.
XDG_CONFIG_HOME="$work/config" openbox --sm-disable --startup "sh -c 'echo up > $work/wm'" \
  >"$work/wm.log" 2>&1 &
wm=$!
await "$work/wm" "openbox did not start" || { cat "$work/wm.log"; exit 1; }
unset QT_QPA_PLATFORM
QT_QPA_PLATFORM=xcb "$@"
