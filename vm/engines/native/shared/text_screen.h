// The 80x25 text screen's rules: cells of character and attribute, the
// cursor and its copy in the BIOS data area, scrolling, the teletype, and
// when a cursor move ends the output stream's line. The machine's services
// (screen.cpp, bios_video.cpp) and the native engine's child, which serves
// text output itself, both use these, so both give the same screen.
//
// Freestanding: no C library, no thread-local storage, nothing but the
// memory given. Every routine has internal linkage, so the copy compiled
// into the child (without sanitizers) stays its own.
#pragma once

#include <stdint.h>

namespace dosvm::text {

constexpr int kRows = 25, kCols = 80;
constexpr uint32_t kScreenOffset = 0xB8000;  // the cells, in guest memory
constexpr uint32_t kCursorOffset = 0x450;    // the BIOS data area's cursor word: column, row

// A view of one text screen; row, col and scrolledSinceMove are the
// caller's to keep between calls.
struct Screen {
  uint8_t* cells;   // kRows * kCols cells: character, attribute
  uint8_t* cursor;  // the cursor word: column, then row
  uint8_t row, col;
  bool scrolledSinceMove;  // a scroll happened since the last cursor move
};

namespace {

// The cell at row, col (blank white on black outside the screen).
inline uint16_t cellAt(const Screen& s, int row, int col) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return 0x0720;
  const uint8_t* c = s.cells + (row * kCols + col) * 2;
  return uint16_t(c[0] | c[1] << 8);
}

// Writes a cell; outside the screen nothing.
inline void putCell(Screen& s, int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  uint8_t* c = s.cells + (row * kCols + col) * 2;
  c[0] = ch, c[1] = attr;
}

// The character alone, in the attribute already there.
inline void putChar(Screen& s, int row, int col, uint8_t ch) {
  putCell(s, row, col, ch, uint8_t(cellAt(s, row, col) >> 8));
}

// The cursor, clamped to the screen, and its word in the BIOS data area.
inline void setCursor(Screen& s, int row, int col) {
  s.row = uint8_t(row < 0 ? 0 : row >= kRows ? kRows - 1 : row);
  s.col = uint8_t(col < 0 ? 0 : col >= kCols ? kCols - 1 : col);
  s.cursor[0] = s.col, s.cursor[1] = s.row;
}

// Copies `bytes` bytes between two rows (no overlap), and fills `bytes`
// bytes (even) with one cell, 8 bytes at a time where they can: plain
// loads and stores, never a call into the C library.
using Block = uint64_t __attribute__((may_alias, aligned(1)));
inline void copyBytes(uint8_t* to, const uint8_t* from, int bytes) {
  int b = 0;
  for (; b + 8 <= bytes; b += 8) *reinterpret_cast<Block*>(to + b) = *reinterpret_cast<const Block*>(from + b);
  for (; b < bytes; b++) to[b] = from[b];
}
inline void fillCells(uint8_t* to, uint8_t ch, uint8_t attr, int bytes) {
  uint64_t four = 0x0001000100010001ull * uint16_t(ch | attr << 8);
  int b = 0;
  for (; b + 8 <= bytes; b += 8) *reinterpret_cast<Block*>(to + b) = four;
  for (; b < bytes; b += 2) to[b] = ch, to[b + 1] = attr;
}

// Scrolls the window top..bottom, left..right (from row and column 0 on)
// up or down by `lines` (0 or more than its height clears it), filling
// with blanks in `attr`. Row by row: a whole screen scrolls at every line
// a program prints at the bottom.
inline void scroll(Screen& s, int lines, int top, int left, int bottom, int right, uint8_t attr, bool up) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (bottom >= kRows) bottom = kRows - 1;
  if (right >= kCols) right = kCols - 1;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1, bytes = (right - left + 1) * 2;
  if (lines <= 0 || lines > height) lines = height;
  for (int i = 0; i < height; i++) {
    int row = up ? top + i : bottom - i;
    int from = up ? row + lines : row - lines;
    uint8_t* to = s.cells + (row * kCols + left) * 2;
    if (up ? from <= bottom : from >= top) copyBytes(to, s.cells + (from * kCols + left) * 2, bytes);
    else fillCells(to, ' ', attr, bytes);
  }
  s.scrolledSinceMove = true;
}

// The BIOS teletype: BEL, BS, CR and LF act, other characters are written
// in the attribute already there; the screen scrolls at the bottom.
inline void teletype(Screen& s, uint8_t ch) {
  int row = s.row, col = s.col;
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
      putChar(s, row, col, ch);
      if (++col >= kCols) col = 0, row++;
  }
  if (row >= kRows) {
    uint8_t attr = uint8_t(cellAt(s, kRows - 1, col) >> 8);
    scroll(s, 1, 0, 0, kRows - 1, kCols - 1, attr ? attr : 0x07, true);
    row = kRows - 1;
  }
  setCursor(s, row, col);
}

// The stream rule of a cursor move to row, col: moving to another line, or
// back to column 0 after a scroll, ends the output stream's line (so a
// library that places every character itself still yields one output line
// per screen line). Answers whether it does; the move itself is the
// caller's.
inline bool moveEndsLine(Screen& s, int row, int col) {
  bool ends = row != s.row || (col == 0 && s.col > 0 && s.scrolledSinceMove);
  s.scrolledSinceMove = false;
  return ends;
}

// INT 10h AH=13h, write string: n characters from src (with cell pairs,
// mode bit 1: character and attribute each, else every one in `attr`),
// from row, col on; the cursor stays after the string only with mode bit
// 0. Every character but the teletype's commands (BEL, BS, LF, CR) takes
// its attribute, then the teletype writes each one. The console is the caller's: row(), col(), moveTo(row, col)
// (the stream rule, then the cursor), setCursor(row, col), put(row, col,
// ch, attr) and write(ch) (the teletype and the output stream).
template <class Console>
void writeString(Console& c, const uint8_t* src, uint32_t n, uint8_t mode, uint8_t attr, int row, int col) {
  bool cellPairs = mode & 2, moveCursor = mode & 1;
  int savedRow = c.row(), savedCol = c.col();
  c.moveTo(row, col);
  for (uint32_t i = 0; i < n; i++) {
    uint8_t ch = cellPairs ? src[i * 2] : src[i];
    uint8_t a = cellPairs ? src[i * 2 + 1] : attr;
    bool command = ch == 7 || ch == 8 || ch == '\n' || ch == '\r';  // the teletype's: no cell written
    if (!command) c.put(c.row(), c.col(), ch, a);                    // the teletype keeps the attribute
    c.write(ch);
  }
  if (!moveCursor) c.setCursor(savedRow, savedCol);
}

}  // namespace
}  // namespace dosvm::text
