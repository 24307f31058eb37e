#pragma once
// The windows of the environment beside the frame (search, compile,
// options, tools, error, subs browser, add file). Each is owned by the
// frame for the window manager: it stays above the frame and goes and
// comes with it. None is a child widget of the frame, because disabling
// the frame would disable its child windows too.
//
// A window that holds the frame disables it while the window is up. Every
// way the window goes (a button that hides it, the close box, Escape, its
// end) enables the frame again, and a click on the held frame brings the
// window back to the front, so the frame is never left disabled with
// nothing above it.
class QWidget;

namespace FrameWindows {

// Makes window a window of the frame's for the window manager.
void attach(QWidget& frame, QWidget* window);

// Attaches, shows, raises and activates the window, and puts the focus in
// its first field (selected, so typing replaces it), if it has one.
void present(QWidget& frame, QWidget* window, QWidget* firstField = nullptr);

// Disables the frame until the window is hidden or ends.
void hold(QWidget& frame, QWidget* window);

// True while some window holds the frame.
bool isHeld(const QWidget& frame);

} // namespace FrameWindows
