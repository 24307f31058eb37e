// The live window: the screen drawn about 60 times a second in an SDL2
// window, scaled; its keys go to the keyboard queue (INT 16h) and its mouse
// to the mouse driver (INT 33h). One window per dosvm process; it opens at
// the first look when the options ask for it and closes with the program.
#pragma once

#include <string>

namespace dosvm {

class Machine;

// Opens the window; answers "" or why it cannot be opened.
std::string windowOpen();
bool windowIsOpen();
// Draws the screen when a frame is due and reads the window's events.
void windowPoll(Machine& m);
// Waits up to `ms` milliseconds for a window event (a key wait with the window open).
void windowWait(Machine& m, int ms);
// With the window open, after the program has ended: shows the final screen
// with a status line of how it ended (exit code, and the reason it was
// stopped) until a key is pressed or the window is closed. Nothing happens
// on a display-less video driver (offscreen, dummy).
void windowHold(Machine& m, int code);
// Saves what the window shows now as a PNG (for checking the window itself).
std::string windowSnapshot(Machine& m, const std::string& path);
void windowClose();

}  // namespace dosvm
