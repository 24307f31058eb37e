// The live window's size for a picture and the room of the display.
#include "window_size.h"

#include <algorithm>

namespace dosvm {

namespace {
constexpr int kComfortWidth = 1024, kComfortHeight = 768;
}

int comfortableScale(int width, int height) {
  if (width <= 0 || height <= 0) return 1;
  return std::max(1, std::min(kComfortWidth / width, kComfortHeight / height));
}

WindowSize fittedWindow(int width, int height, int scale, int roomWidth, int roomHeight) {
  width = std::max(width, 1), height = std::max(height, 1), scale = std::max(scale, 1);
  if (roomWidth <= 0 || roomHeight <= 0) return {width * scale, height * scale};
  for (int s = scale; s >= 2; s--)
    if (width * s <= roomWidth && height * s <= roomHeight) return {width * s, height * s};
  if (width <= roomWidth && height <= roomHeight && scale == 1) return {width, height};
  // No whole factor above 1 fits: the side that limits the picture fills
  // the room (at most `scale` times the picture), the other follows in the
  // picture's proportion (rounded down, at least 1 pixel).
  long limitWidth = std::min<long>(roomWidth, long(width) * scale);
  long limitHeight = std::min<long>(roomHeight, long(height) * scale);
  if (limitWidth * height <= limitHeight * width) return {int(limitWidth), std::max(1, int(limitWidth * height / width))};
  return {std::max(1, int(limitHeight * width / height)), int(limitHeight)};
}

}  // namespace dosvm
