#include "display_timing.h"

#include <gtest/gtest.h>

using dosvm::DisplayTiming;
using dosvm::displayStatus;
using dosvm::displayTiming;

namespace {

// The moment of a line (with its fraction) of a picture.
double at(const DisplayTiming& t, int picture, double line) { return (picture + line / t.lines) / t.rate; }

}  // namespace

TEST(DisplayTiming, RatesAndLinesOfTheModes) {
  struct Case {
    bool vesa;
    int height;
    double rate;
    int lines, visible;
  } cases[] = {
      {false, 400, 70, 449, 400},  // text mode and mode 13h
      {true, 480, 60, 525, 480},
      {true, 600, 60, 628, 600},
      {true, 768, 60, 806, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    DisplayTiming t = displayTiming(c.vesa, c.height);
    EXPECT_EQ(t.rate, c.rate);
    EXPECT_EQ(t.lines, c.lines);
    EXPECT_EQ(t.visible, c.visible);
  }
}

// Bit 0: no pixel drawn (the last fifth of a line, the lines after the
// visible ones); bit 3: the 16 lines of the vertical retrace, a quarter of
// the way into the blank lines.
TEST(DisplayTiming, StatusBitsFollowThePicture) {
  DisplayTiming text{70, 449, 400}, vesa{60, 525, 480};
  struct Case {
    const DisplayTiming* timing;
    int picture;
    double line;
    uint8_t status;
  } cases[] = {
      {&text, 0, 0.1, 0},    {&text, 0, 0.9, 1},    {&text, 0, 399.5, 0}, {&text, 0, 400.5, 1},
      {&text, 0, 411.5, 1},  {&text, 0, 412.5, 9},  {&text, 0, 427.5, 9}, {&text, 0, 428.5, 1},
      {&text, 0, 448.9, 1},  {&text, 1, 0.1, 0},    {&text, 69, 412.5, 9}, {&text, 3000, 200.2, 0},
      {&vesa, 0, 479.5, 0},  {&vesa, 0, 490.5, 1},  {&vesa, 0, 491.5, 9}, {&vesa, 0, 506.5, 9},
      {&vesa, 0, 507.5, 1},  {&vesa, 59, 491.5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timing->rate << " Hz, picture " << c.picture << ", line " << c.line);
    EXPECT_EQ(displayStatus(*c.timing, at(*c.timing, c.picture, c.line)), c.status);
  }
}
