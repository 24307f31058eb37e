// The size of the live window for a picture: the picture scaled by a whole
// factor up to a comfortable size (a 320x200 mode three times), as far as it
// fits the room the display gives a window; a picture larger than that room
// is scaled down, its aspect kept.
#pragma once

namespace dosvm {

struct WindowSize {
  int width = 0, height = 0;
};

// The largest whole factor that keeps a picture within 1024x768 (at least 1).
int comfortableScale(int width, int height);

// The window for a picture of width x height at most `scale` times its size
// within a room of roomWidth x roomHeight: the largest whole factor from
// `scale` down that fits, else (no factor of 2 or more fits) the picture as
// large as the room allows up to `scale` times, its aspect kept: a picture
// larger than the room is made smaller. A room of zero or less in either
// direction is no limit.
WindowSize fittedWindow(int width, int height, int scale, int roomWidth, int roomHeight);

}  // namespace dosvm
