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
//
// When a window of the frame's goes (hidden by any of its ways out, or
// ended) and no other window of the environment takes over, the keyboard
// goes back to the document it came from, or else to the frame's document
// (the active one), never to the project tree or a toolbar.
#include <functional>

class QWidget;

namespace FrameWindows {

// Tells where the frame's document is: the text that takes the keyboard
// when a window goes and the one it came from is gone.
void setDocumentFocus(QWidget& frame, std::function<QWidget*()> document);

// Makes window a window of the frame's for the window manager.
void attach(QWidget& frame, QWidget* window);

// Attaches, shows, raises and activates the window, and puts the focus in
// its first field (selected, so typing replaces it), if it has one. The
// keyboard goes back to the document when the window goes.
void present(QWidget& frame, QWidget* window, QWidget* firstField = nullptr);

// Gives the keyboard back to the document when the window goes (present()
// does this for the windows it shows).
void returnFocus(QWidget& frame, QWidget* window);

// Disables the frame until the window is hidden or ends.
void hold(QWidget& frame, QWidget* window);

// True while some window holds the frame.
bool isHeld(const QWidget& frame);

} // namespace FrameWindows
