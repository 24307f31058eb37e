#!/bin/sh
# on_display.sh PROGRAM [ARGUMENTS]: runs a test of the environment on a
# virtual X display of its own (Xvfb takes a free number) with the openbox
# window manager and Qt's xcb platform. Exit 77 (skipped) without Xvfb or
# openbox.
for tool in Xvfb openbox; do
  command -v $tool > /dev/null || { echo "skip: $tool is not installed"; exit 77; }
done
W=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$W/display" > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$W/display" ] && break; sleep 0.1; done
[ -s "$W/display" ] || { echo "Xvfb did not start"; kill $xvfb; rm -rf "$W"; exit 1; }
DISPLAY=":$(head -1 "$W/display")"
export DISPLAY
unset WAYLAND_DISPLAY
openbox > /dev/null 2>&1 &
wm=$!
QT_QPA_PLATFORM=xcb "$@"
rc=$?
kill $wm $xvfb 2> /dev/null
rm -rf "$W"
exit $rc
