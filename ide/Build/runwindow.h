#pragma once
// The window a run shows its program in (dosvm's), found on the X display
// by the process that owns it: a descendant of the build driver. The
// environment brings it to the front and gives it the keyboard whenever
// one of its own windows is activated during the run. Off X (offscreen,
// wayland) nothing is found and nothing happens.
#include <QtGlobal>

namespace RunWindow {

// The top-level window owned by a descendant of driver, 0 when none.
quint32 find(qint64 driver);

// The window that has the keyboard (the window manager's active window),
// 0 when unknown.
quint32 active();

// Asks the window manager to raise the window and give it the keyboard.
void activate(quint32 window);

} // namespace RunWindow
