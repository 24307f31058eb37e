// The picture a held window shows after the program has ended: the final
// screen as the window showed it, with a strip of status lines below it
// (bright white on blue, the machine's own font), so that nothing of the
// screen is covered.
#pragma once

#include <string>
#include <vector>

#include "vga_device.h"

namespace dosvm {

// Pixels of the strip's margins: around the lines, and to the left of them;
// the attribute colours of its background and its text.
constexpr int kStripMarginY = 4, kStripMarginX = 8;
constexpr int kStripBackground = 1, kStripText = 15;

// The screen scaled by `scale` with the lines below it, one 16-pixel row
// each; a line longer than the picture is wide is cut.
Picture withStatusStrip(const Picture& screen, int scale, const std::vector<std::string>& lines);

// Breaks a text into lines of at most `columns` characters at blanks (a
// word longer than a line is broken where it must).
std::vector<std::string> wrapText(const std::string& text, size_t columns);

}  // namespace dosvm
