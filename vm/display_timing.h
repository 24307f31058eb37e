// The display's timing: when the adapter draws the picture, line by line at
// the mode's rate, and when it is in its vertical retrace. Port 3DAh reads
// it in real time (ports.cpp).
#pragma once

#include <cstdint>

namespace dosvm {

struct DisplayTiming {
  double rate = 70;      // pictures a second
  int lines = 449;       // lines a picture, blanking included
  int visible = 400;     // lines with pixels, the first of each picture
};

// The timing of a mode: 70 Hz and 449 lines for the text mode and mode 13h
// (which draws its 200 lines twice), 60 Hz for the VESA modes (525, 628
// and 806 lines for 480, 600 and 768 visible ones).
DisplayTiming displayTiming(bool vesa, int height);

// The status bits of port 3DAh `seconds` after the display started:
// bit 0 while no pixel is drawn (the end of each line, and the lines after
// the visible ones), bit 3 during the vertical retrace (16 lines within
// those, about half a millisecond).
uint8_t displayStatus(const DisplayTiming& timing, double seconds);

}  // namespace dosvm
