// INT 10h, the video BIOS: text functions on the 80x25 screen. Characters
// written here also go to the standard output stream; moving the cursor to
// another line ends the stream's line, so a library that places every
// character itself still yields one output line per screen line.
#include <algorithm>
#include <cstring>

#include "services.h"
#include "text_screen.h"

namespace dosvm {

namespace {

void streamCursorMove(Machine& m, int row, int col) {
  if (screenMoveEndsLine(m, row, col)) m.s.out.finishLine();
}

// INT 10h AH=00h: set video mode (AL, bit 7 keeps the memory)
void setMode(Machine& m) {
  uint8_t mode = m.r.al() & 0x7F;
  m.video.mode = mode;
  m.write8(kBdaBase + 0x49, mode);
  if (m.r.al() & 0x80) return;
  if (mode == 0x13 || mode == 0x12 || mode == 0x0D || mode == 0x10) {
    std::memset(m.writeSpan(kVgaBase, 0x10000), 0, 0x10000);
  } else {
    screenReset(m);
  }
}

// INT 10h AH=01h: set cursor shape (CH start, CL end)
void setCursorShape(Machine& m) {
  m.video.cursorShape = m.r.cx();
  m.write16(kBdaBase + 0x60, m.r.cx());
}

// INT 10h AH=02h: set cursor position (DH row, DL column)
void setCursor(Machine& m) {
  streamCursorMove(m, m.r.dh(), m.r.dl());
  screenSetCursor(m, m.r.dh(), m.r.dl());
}

// INT 10h AH=03h: get cursor position and shape
void getCursor(Machine& m) {
  m.r.setDh(m.video.row);
  m.r.setDl(m.video.col);
  m.r.setCx(m.video.cursorShape);
}

// INT 10h AH=05h: select display page (only page 0 exists)
void selectPage(Machine& m) { m.write8(kBdaBase + 0x62, 0); }

// INT 10h AH=06h: scroll window up (AL lines, 0 = clear; BH attribute)
void scrollUp(Machine& m) {
  screenScroll(m, m.r.al(), m.r.ch(), m.r.cl(), m.r.dh(), m.r.dl(), m.r.bh(), true);
}

// INT 10h AH=07h: scroll window down
void scrollDown(Machine& m) {
  screenScroll(m, m.r.al(), m.r.ch(), m.r.cl(), m.r.dh(), m.r.dl(), m.r.bh(), false);
}

// INT 10h AH=08h: read character and attribute at the cursor
void readCell(Machine& m) { m.r.setAx(screenCell(m, m.video.row, m.video.col)); }

// Writes CX copies of AL from the cursor on without moving it.
void writeCopies(Machine& m, bool withAttribute) {
  int row = m.video.row, col = m.video.col;
  for (uint32_t i = 0; i < m.r.cx() && row < 25; i++) {
    if (withAttribute) screenPut(m, row, col, m.r.al(), m.r.bl());
    else screenPutChar(m, row, col, m.r.al());
    m.s.out.put(m.r.al());
    if (++col >= 80) col = 0, row++;
  }
}

// INT 10h AH=09h: write character and attribute at the cursor (CX times)
void writeCharAttr(Machine& m) { writeCopies(m, true); }

// INT 10h AH=0Ah: write character at the cursor (CX times)
void writeCharOnly(Machine& m) { writeCopies(m, false); }

// INT 10h AH=0Eh: teletype output
void teletype(Machine& m) { consoleWrite(m, m.r.al()); }

// INT 10h AH=0Fh: get video mode
void getMode(Machine& m) {
  m.r.setAl(m.video.mode);
  m.r.setAh(80);
  m.r.setBh(0);
}

// INT 10h AH=10h: palette functions (AL=10h set one DAC register, 12h block)
void palette(Machine& m) {
  auto& dac = m.video.dac;
  if (m.r.al() == 0x10) {
    uint32_t i = m.r.bx() & 0xFF;
    dac[i * 3] = m.r.dh() & 63, dac[i * 3 + 1] = m.r.ch() & 63, dac[i * 3 + 2] = m.r.cl() & 63;
  } else if (m.r.al() == 0x12) {
    uint32_t first = m.r.bx() & 0xFF, count = m.r.cx(), p = m.linear(m.r.es, m.r.edx);
    if (first + count > 256) count = 256 - first;
    const uint8_t* src = m.readSpan(p, count * 3);
    if (!src) return m.badPointer(p, count * 3);
    for (uint32_t i = 0; i < count * 3; i++) dac[first * 3 + i] = src[i] & 63;
  }
}

// The machine's console as the write string rule (text_screen.h) uses it.
struct MachineConsole {
  Machine& m;
  int row() const { return m.video.row; }
  int col() const { return m.video.col; }
  void moveTo(int row, int col) {
    streamCursorMove(m, row, col);
    screenSetCursor(m, row, col);
  }
  void setCursor(int row, int col) { screenSetCursor(m, row, col); }
  // In a graphics mode the character's attribute is the colour of the
  // glyph the teletype draws next; the text screen is not written.
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    if (m.vga.graphics) m.vga.teletypeColour = attr;
    else screenPut(m, row, col, ch, attr);
  }
  void write(uint8_t ch) {
    consoleWrite(m, ch);
    m.vga.teletypeColour = 15;
  }
};

// INT 10h AH=13h: write string (AL mode, BL attribute, CX length, DH:DL position, ES:EBP string)
void writeString(Machine& m) {
  uint32_t n = m.r.cx(), p = m.linear(m.r.es, m.r.ebp), size = m.r.al() & 2 ? n * 2 : n;
  const uint8_t* src = m.readSpan(p, size);
  if (!src) return m.badPointer(p, size);
  MachineConsole console{m};
  text::writeString(console, src, n, m.r.al(), m.r.bl(), m.r.dh(), m.r.dl());
}

// INT 10h AH=1Ah: display combination (AL=00h get: VGA colour)
void displayCombination(Machine& m) {
  if (m.r.al() != 0) return;
  m.r.setAl(0x1A);
  m.r.setBx(0x0008);
}

// INT 10h AH=4Fh: VESA BIOS extensions (not yet: AX=014Fh, failed)
void vesa(Machine& m) { m.r.setAx(0x014F); }

// INT 10h AH=11h/12h: fonts and alternate functions (accepted, nothing to do)
void ignored(Machine&) {}

}  // namespace

const std::vector<ServiceEntry> kVideoServices = {
    {0x00, setMode, "set video mode"},
    {0x01, setCursorShape, "set cursor shape"},
    {0x02, setCursor, "set cursor position"},
    {0x03, getCursor, "get cursor position"},
    {0x05, selectPage, "select display page"},
    {0x06, scrollUp, "scroll window up"},
    {0x07, scrollDown, "scroll window down"},
    {0x08, readCell, "read character and attribute"},
    {0x09, writeCharAttr, "write character and attribute"},
    {0x0A, writeCharOnly, "write character"},
    {0x0E, teletype, "teletype output"},
    {0x0F, getMode, "get video mode"},
    {0x10, palette, "palette"},
    {0x11, ignored, "character generator"},
    {0x12, ignored, "alternate function select"},
    {0x13, writeString, "write string"},
    {0x1A, displayCombination, "display combination"},
    {0x4F, vesa, "VESA BIOS extensions"},
};

}  // namespace dosvm
