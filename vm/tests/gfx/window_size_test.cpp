// The live window's size: whole factors up to a comfortable size while they
// fit the display's room, else the picture made smaller with its aspect kept.
#include <gtest/gtest.h>

#include "window_size.h"

namespace dosvm {
namespace {

TEST(WindowSize, ComfortableScaleOfEachMode) {
  EXPECT_EQ(comfortableScale(320, 200), 3);
  EXPECT_EQ(comfortableScale(640, 400), 1);
  EXPECT_EQ(comfortableScale(640, 480), 1);
  EXPECT_EQ(comfortableScale(1024, 768), 1);
  EXPECT_EQ(comfortableScale(1280, 1024), 1);  // never below 1: fitting is fittedWindow's
}

TEST(WindowSize, FitsTheRoomOfTheDisplay) {
  struct Case {
    int width, height, scale, roomWidth, roomHeight, wantWidth, wantHeight;
  } cases[] = {
      {320, 200, 3, 1280, 992, 960, 600},   // a large display: three times
      {320, 200, 3, 800, 568, 640, 400},    // 800x600 less a title bar: two times
      {320, 200, 3, 600, 400, 600, 375},    // not even twice: made smaller than 2x, 16:10 kept
      {640, 400, 1, 800, 568, 640, 400},    // the text screen as it is
      {640, 400, 1, 500, 400, 500, 312},    // width limits: 400 * 500 / 640 = 312.5
      {1024, 768, 1, 800, 568, 757, 568},   // height limits: 1024 * 568 / 768 = 757.3
      {800, 600, 1, 800, 568, 757, 568},
      {1024, 768, 1, 1024, 768, 1024, 768}, // exactly the room
      {640, 440, 1, 0, 0, 640, 440},        // no room known: the picture as asked
  };
  for (const Case& c : cases) {
    WindowSize got = fittedWindow(c.width, c.height, c.scale, c.roomWidth, c.roomHeight);
    EXPECT_EQ(got.width, c.wantWidth) << c.width << "x" << c.height << " in " << c.roomWidth << "x" << c.roomHeight;
    EXPECT_EQ(got.height, c.wantHeight) << c.width << "x" << c.height << " in " << c.roomWidth << "x" << c.roomHeight;
    if (c.roomWidth > 0) {
      EXPECT_LE(got.width, c.roomWidth);
      EXPECT_LE(got.height, c.roomHeight);
    }
  }
}

}  // namespace
}  // namespace dosvm
