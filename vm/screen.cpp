// The 80x25 text screen kept in guest memory at 0xB8000 (character and
// attribute per cell), the cursor, and the --screen dump.
#include <cstdio>

#include "services.h"
#include "terminal_text.h"
#include "text_screen.h"

namespace dosvm {

namespace {
using text::kCols;
using text::kRows;
static_assert(kTextBase == text::kScreenOffset && kBdaBase + 0x50 == text::kCursorOffset, "the shared rules' places");

// The machine's text screen as the shared rules (text_screen.h) see it; the
// cursor goes back to VideoState when the view ends. Guest memory is at
// least 4 MiB, so the screen and the BIOS data area are always inside it.
struct ScreenView {
  Machine& m;
  text::Screen s;
  explicit ScreenView(Machine& machine)
      : m(machine),
        s{machine.writeSpan(kTextBase, text::kCols * text::kRows * 2), machine.writeSpan(text::kCursorOffset, 2), machine.video.row,
          machine.video.col, machine.video.scrolledSinceMove} {}
  ~ScreenView() { m.video.row = s.row, m.video.col = s.col, m.video.scrolledSinceMove = s.scrolledSinceMove; }
};
}  // namespace

uint16_t screenCell(Machine& m, int row, int col) {
  ScreenView v(m);
  return text::cellAt(v.s, row, col);
}

void screenPut(Machine& m, int row, int col, uint8_t ch, uint8_t attr) {
  ScreenView v(m);
  text::putCell(v.s, row, col, ch, attr);
}

void screenPutChar(Machine& m, int row, int col, uint8_t ch) {
  ScreenView v(m);
  text::putChar(v.s, row, col, ch);
}

void screenSetCursor(Machine& m, int row, int col) {
  ScreenView v(m);
  text::setCursor(v.s, row, col);
}

void screenReset(Machine& m) {
  for (int row = 0; row < kRows; row++)
    for (int col = 0; col < kCols; col++) screenPut(m, row, col, ' ', 0x07);
  screenSetCursor(m, 0, 0);
}

void screenScroll(Machine& m, int lines, int top, int left, int bottom, int right, uint8_t attr, bool up) {
  ScreenView v(m);
  text::scroll(v.s, lines, top, left, bottom, right, attr, up);
}

void screenTeletype(Machine& m, uint8_t ch) {
  if (vgaTeletype(m, ch)) return;  // a graphics mode draws the glyph
  ScreenView v(m);
  text::teletype(v.s, ch);
}

bool screenMoveEndsLine(Machine& m, int row, int col) {
  ScreenView v(m);
  return text::moveEndsLine(v.s, row, col);
}

// The 25 lines of text (trailing blanks cut), then every run of cells whose
// attribute is not 07h, row by row: "row 3: 0-4=1E".
std::string screenDump(Machine& m) {
  char text[64];
  std::snprintf(text, sizeof text, "===== screen (mode %02Xh, cursor row %d, column %d) =====\n", m.video.mode,
                m.video.row, m.video.col);
  std::string out = text;
  for (int row = 0; row < kRows; row++) {
    std::string line;
    for (int col = 0; col < kCols; col++) {
      uint8_t ch = uint8_t(screenCell(m, row, col));
      line += (ch < 0x20 || ch == 0x7F) ? '.' : char(ch);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  out += "===== colours (runs of attributes other than 07) =====\n";
  for (int row = 0; row < kRows; row++) {
    std::string runs;
    for (int col = 0; col < kCols;) {
      uint8_t attr = uint8_t(screenCell(m, row, col) >> 8);
      int end = col;
      while (end + 1 < kCols && uint8_t(screenCell(m, row, end + 1) >> 8) == attr) end++;
      if (attr != 0x07) {
        std::snprintf(text, sizeof text, " %d-%d=%02X", col, end, attr);
        runs += text;
      }
      col = end + 1;
    }
    if (!runs.empty()) out += "row " + std::to_string(row) + ":" + runs + "\n";
  }
  return out;
}

// The same screen for a terminal: each cell in its colours (ANSI escapes).
std::string screenDumpColour(Machine& m) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour -> ANSI colour
  std::string out;
  int current = -1;
  for (int row = 0; row < kRows; row++) {
    for (int col = 0; col < kCols; col++) {
      uint16_t cell = screenCell(m, row, col);
      int attr = cell >> 8;
      if (attr != current) {
        int fg = attr & 15, bg = (attr >> 4) & 15;
        out += "\x1b[" + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" +
               std::to_string((bg & 8 ? 100 : 40) + kAnsi[bg & 7]) + "m";
        current = attr;
      }
      uint8_t ch = uint8_t(cell);
      appendUtf8(out, cp437Glyph(ch));  // as the screen shows it
    }
    out += "\x1b[0m\n";
    current = -1;
  }
  return out;
}

}  // namespace dosvm
