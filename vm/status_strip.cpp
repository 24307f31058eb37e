// The status strip below a held window's picture.
#include "status_strip.h"

#include <algorithm>
#include <cstdint>

#include "text_render.h"

namespace dosvm {

namespace {

// Writes a 0xRRGGBB colour as three bytes in red, green, blue order. Nothing is bounds-checked, so
// callers must keep x and y inside the picture.
void setPixel(Picture& p, int x, int y, uint32_t rgb) {
  uint8_t* q = &p.rgb[(size_t(y) * p.width + x) * 3];
  q[0] = uint8_t(rgb >> 16), q[1] = uint8_t(rgb >> 8), q[2] = uint8_t(rgb);
}

// Draws one line of text with its top left corner at (x, y).
void drawLine(Picture& p, int x, int y, const std::string& text) {
  uint32_t colour = textColour(kStripText);
  // Only whole glyphs are drawn: at x = 8 in a picture 320 wide, 39 characters fit and the rest
  // are dropped.
  for (size_t i = 0; i < text.size() && x + int(i + 1) * 8 <= p.width; i++) {
    const Glyph16& g = glyph8x16(uint8_t(text[i]));
    for (int row = 0; row < 16; row++)
      for (int bit = 0; bit < 8; bit++)
        if (g[row] & (0x80 >> bit)) setPixel(p, x + int(i) * 8 + bit, y + row, colour);
  }
}

}  // namespace

Picture withStatusStrip(const Picture& screen, int scale, const std::vector<std::string>& lines) {
  scale = std::max(scale, 1);
  Picture out;
  out.width = screen.width * scale;
  int screenHeight = screen.height * scale;
  // Two lines add 2 * 4 + 16 * 2 = 40 rows below the screen.
  out.height = screenHeight + 2 * kStripMarginY + 16 * int(lines.size());
  out.rgb.resize(size_t(out.width) * out.height * 3);
  for (int y = 0; y < screenHeight; y++)
    for (int x = 0; x < out.width; x++) {
      // Integer division repeats source pixels: at scale 2, output columns 0 and 1 both read
      // column 0.
      const uint8_t* from = &screen.rgb[(size_t(y / scale) * screen.width + x / scale) * 3];
      std::copy(from, from + 3, &out.rgb[(size_t(y) * out.width + x) * 3]);
    }
  uint32_t background = textColour(kStripBackground);
  for (int y = screenHeight; y < out.height; y++)
    for (int x = 0; x < out.width; x++) setPixel(out, x, y, background);
  for (size_t i = 0; i < lines.size(); i++)
    drawLine(out, kStripMarginX, screenHeight + kStripMarginY + 16 * int(i), lines[i]);
  return out;
}

std::vector<std::string> wrapText(const std::string& text, size_t columns) {
  std::vector<std::string> lines;
  // With zero columns `at` would never advance and the loop would not end.
  columns = std::max<size_t>(columns, 1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(at + columns, text.size());
    if (end < text.size()) {
      // The search includes the character just past the limit, so "ab cd ef" at 5 columns gives
      // "ab cd", then "ef".
      size_t blank = text.rfind(' ', end);
      // A blank before `at` belongs to an earlier line; breaking there would move backwards, so a
      // long word is cut at `end` instead.
      if (blank != std::string::npos && blank > at) end = blank;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') at++;
  }
  return lines;
}

}  // namespace dosvm
