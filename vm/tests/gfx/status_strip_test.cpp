// The held window's picture: the screen scaled above a strip of status
// lines drawn in the machine's font, and the breaking of long lines.
#include <gtest/gtest.h>

#include "status_strip.h"
#include "text_render.h"

namespace dosvm {
namespace {

uint32_t at(const Picture& p, int x, int y) {
  const uint8_t* q = &p.rgb[(size_t(y) * p.width + x) * 3];
  return uint32_t(q[0]) << 16 | q[1] << 8 | q[2];
}

TEST(StatusStrip, ScreenScaledAboveTheLines) {
  // A 2x1 screen, red and green, scaled 3 times: 6x3 above a strip of two lines.
  Picture screen{2, 1, {0xFF, 0, 0, 0, 0xFF, 0}};
  Picture p = withStatusStrip(screen, 3, {"A", ""});
  ASSERT_EQ(p.width, 6);
  ASSERT_EQ(p.height, 3 + 2 * kStripMarginY + 32);
  EXPECT_EQ(at(p, 2, 2), 0xFF0000u);
  EXPECT_EQ(at(p, 3, 0), 0x00FF00u);
  // Too narrow for a character: the strip is only background.
  for (int y = 3; y < p.height; y++) EXPECT_EQ(at(p, 0, y), textColour(kStripBackground));
}

TEST(StatusStrip, LinesInTheMachinesFont) {
  Picture screen{640, 400, std::vector<uint8_t>(640 * 400 * 3, 0)};
  Picture p = withStatusStrip(screen, 1, {"x", "Hi"});
  ASSERT_EQ(p.height, 400 + 2 * kStripMarginY + 32);
  const struct { int line, column; char ch; } cells[] = {{0, 0, 'x'}, {1, 0, 'H'}, {1, 1, 'i'}, {1, 2, ' '}};
  for (const auto& c : cells) {
    const Glyph16& g = glyph8x16(uint8_t(c.ch));
    int x0 = kStripMarginX + c.column * 8, y0 = 400 + kStripMarginY + c.line * 16;
    for (int row = 0; row < 16; row++)
      for (int bit = 0; bit < 8; bit++)
        EXPECT_EQ(at(p, x0 + bit, y0 + row),
                  textColour((g[row] & (0x80 >> bit)) ? kStripText : kStripBackground))
            << c.ch << " at row " << row << ", column " << bit;
  }
}

TEST(StatusStrip, LongTextsBreakAtBlanks) {
  struct Case {
    const char* text;
    size_t columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 10, {"short"}},
      {"", 10, {}},
      {"one two three", 7, {"one two", "three"}},   // a line exactly full
      {"one two three", 6, {"one", "two", "three"}},
      {"abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},  // a word longer than a line
      {"a  b", 1, {"a", "b"}},                      // blanks between lines are dropped
  };
  for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << c.text << " in " << c.columns;
}

}  // namespace
}  // namespace dosvm
