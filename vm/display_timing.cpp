// The display's timing (display_timing.h).
#include "display_timing.h"

#include <cmath>

namespace dosvm {

namespace {

constexpr double kDrawnPartOfLine = 0.8;  // the rest of each line is blanking
constexpr int kRetraceLines = 16;

}  // namespace

DisplayTiming displayTiming(bool vesa, int height) {
  if (!vesa) return {70, 449, 400};
  if (height <= 480) return {60, 525, 480};
  if (height <= 600) return {60, 628, 600};
  return {60, 806, 768};
}

uint8_t displayStatus(const DisplayTiming& timing, double seconds) {
  double pictures = seconds * timing.rate;
  double line = (pictures - std::floor(pictures)) * timing.lines;
  int whole = int(line);
  int retraceStart = timing.visible + (timing.lines - timing.visible) / 4;
  bool retrace = whole >= retraceStart && whole < retraceStart + kRetraceLines;
  bool blank = whole >= timing.visible || line - whole >= kDrawnPartOfLine;
  return uint8_t((retrace ? 8 : 0) | (blank ? 1 : 0));
}

}  // namespace dosvm
