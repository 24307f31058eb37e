// The 80x25 text screen kept in guest memory at 0xB8000 (character and
// attribute per cell), the cursor, and the --screen dump.
#include <cstdio>

#include "services.h"

namespace dosvm {

namespace {
constexpr int kRows = 25, kCols = 80;
uint32_t cellAddress(int row, int col) { return kTextBase + uint32_t(row * kCols + col) * 2; }
}  // namespace

uint16_t screenCell(Machine& m, int row, int col) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return 0x0720;
  return m.read16(cellAddress(row, col));
}

void screenPut(Machine& m, int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  m.write16(cellAddress(row, col), uint16_t(attr) << 8 | ch);
}

void screenPutChar(Machine& m, int row, int col, uint8_t ch) {
  screenPut(m, row, col, ch, uint8_t(screenCell(m, row, col) >> 8));
}

void screenSetCursor(Machine& m, int row, int col) {
  m.video.row = uint8_t(row < 0 ? 0 : row >= kRows ? kRows - 1 : row);
  m.video.col = uint8_t(col < 0 ? 0 : col >= kCols ? kCols - 1 : col);
  m.write16(kBdaBase + 0x50, uint16_t(m.video.row) << 8 | m.video.col);
}

void screenReset(Machine& m) {
  for (int row = 0; row < kRows; row++)
    for (int col = 0; col < kCols; col++) screenPut(m, row, col, ' ', 0x07);
  screenSetCursor(m, 0, 0);
}

void screenScroll(Machine& m, int lines, int top, int left, int bottom, int right, uint8_t attr, bool up) {
  if (bottom >= kRows) bottom = kRows - 1;
  if (right >= kCols) right = kCols - 1;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // 0 clears the window
  for (int i = 0; i < height; i++) {
    int row = up ? top + i : bottom - i;
    int from = up ? row + lines : row - lines;
    bool inside = up ? from <= bottom : from >= top;
    for (int col = left; col <= right; col++) {
      uint16_t cell = inside ? screenCell(m, from, col) : uint16_t(uint16_t(attr) << 8 | ' ');
      m.write16(cellAddress(row, col), cell);
    }
  }
  m.video.scrolledSinceMove = true;
}

// The BIOS teletype: BEL, BS, CR and LF act, other characters are written
// with the attribute already there; the screen scrolls at the bottom.
void screenTeletype(Machine& m, uint8_t ch) {
  int row = m.video.row, col = m.video.col;
  switch (ch) {
    case 7:
      return;
    case 8:
      if (col > 0) col--;
      break;
    case '\r':
      col = 0;
      break;
    case '\n':
      row++;
      break;
    default:
      screenPutChar(m, row, col, ch);
      if (++col >= kCols) col = 0, row++;
  }
  if (row >= kRows) {
    uint8_t attr = uint8_t(screenCell(m, kRows - 1, col) >> 8);
    screenScroll(m, 1, 0, 0, kRows - 1, kCols - 1, attr ? attr : 0x07, true);
    row = kRows - 1;
  }
  screenSetCursor(m, row, col);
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
      out += (ch < 0x20 || ch >= 0x7F) ? (ch == 0 ? ' ' : '.') : char(ch);
    }
    out += "\x1b[0m\n";
    current = -1;
  }
  return out;
}

}  // namespace dosvm
