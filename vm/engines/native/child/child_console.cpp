// Text output served in the native engine's child, without a round trip:
// INT 10h AH=02h, 03h, 0Eh and 13h (AL 0-3) and INT 21h AH=02h, as the
// machine's services do them (bios_video.cpp, dos_console.cpp) on the same
// screen rules (text_screen.h). The screen is guest memory, shared; what
// the output stream gets is written as events to the console page for the
// parent. Whatever the child cannot serve whole (a service not offered, a
// string outside memory or in a no-access page, too little room for its
// events) goes to the parent unchanged, which serves it, or reports the bad
// pointer, as always.
//
// Built like child.cpp (no sanitizers, no C library): it runs in the
// child's signal handler, beside the guest.
#include "child_console.h"

#include "text_screen.h"

namespace dosvm::native {

namespace {

constexpr uint32_t kScreenEnd = text::kScreenOffset + text::kRows * text::kCols * 2;

uint32_t low32(greg_t v) { return uint32_t(uint64_t(v)); }
void setLow16(greg_t& r, uint32_t v) { r = greg_t((uint64_t(r) & ~0xFFFFull) | (v & 0xFFFF)); }
void setLow8(greg_t& r, uint32_t v) { r = greg_t((uint64_t(r) & ~0xFFull) | (v & 0xFF)); }

// One service in progress: the screen as the parent left it, and the
// events written so far.
struct Service {
  ConsolePage& page;
  text::Screen screen;
  uint32_t count;
  bool room(uint32_t events) const { return events <= kConsoleEvents - count; }
  void emit(uint16_t event) { page.events[count++] = event; }
  // A character to the console: the teletype and the output stream.
  void write(uint8_t ch) {
    text::teletype(screen, ch);
    emit(ch);
  }
  // INT 10h AH=02h's move: the stream rule, then the cursor.
  void moveTo(int row, int col) {
    if (text::moveEndsLine(screen, row, col)) emit(kEventEndLine);
    text::setCursor(screen, row, col);
  }
  // The rest of the console text::writeString uses.
  int row() const { return screen.row; }
  int col() const { return screen.col; }
  void setCursor(int row, int col) { text::setCursor(screen, row, col); }
  void put(int row, int col, uint8_t ch, uint8_t attr) { text::putCell(screen, row, col, ch, attr); }
};

// Whether `size` bytes at guest address `at` lie inside memory and outside
// every page the child maps with no access (reading one would end it).
bool readable(const ChildConsole& c, uint32_t at, uint32_t size) {
  if (at > c.memorySize || size > c.memorySize - at) return false;
  uint32_t rules = c.page->ruleCount;
  if (rules > kConsoleRules) return false;
  for (uint32_t i = 0; i < rules; i++) {
    uint64_t low = c.page->noAccess[i].address, high = low + c.page->noAccess[i].size;
    if (at < high && low < uint64_t(at) + size) return false;
  }
  return true;
}

uint16_t extraSegment() {
  uint16_t v;
  asm volatile("mov %%es, %0" : "=r"(v));
  return v;
}

// INT 10h AH=13h: write string (AL mode, BL attribute, CX length, DH:DL
// position, ES:EBP string), the string flat in guest memory.
bool writeString(const ChildConsole& c, Service& s, const greg_t* g) {
  uint32_t eax = low32(g[REG_RAX]), ebx = low32(g[REG_RBX]), edx = low32(g[REG_RDX]);
  uint32_t mode = eax & 0xFF, n = low32(g[REG_RCX]) & 0xFFFF, p = low32(g[REG_RBP]);
  bool cellPairs = mode & 2;
  if (mode > 3 || extraSegment() != c.page->dataSelector) return false;
  if (!readable(c, p, cellPairs ? n * 2 : n) || !s.room(n + 1)) return false;
  text::writeString(s, c.guest + p, n, uint8_t(mode), uint8_t(ebx), int(edx >> 8 & 0xFF), int(edx & 0xFF));
  return true;
}

// INT 10h in text mode.
bool video(const ChildConsole& c, Service& s, greg_t* g) {
  uint32_t eax = low32(g[REG_RAX]), edx = low32(g[REG_RDX]);
  switch (eax >> 8 & 0xFF) {
    case 0x02:  // set cursor position (DH row, DL column)
      if (!s.room(1)) return false;
      s.moveTo(int(edx >> 8 & 0xFF), int(edx & 0xFF));
      return true;
    case 0x03:  // get cursor position and shape
      setLow16(g[REG_RDX], uint32_t(s.screen.row) << 8 | s.screen.col);
      setLow16(g[REG_RCX], c.page->cursorShape);
      return true;
    case 0x0E:  // teletype output
      if (!s.room(1)) return false;
      s.write(uint8_t(eax));
      return true;
    case 0x13:
      return writeString(c, s, g);
    default:
      return false;
  }
}

// INT 21h AH=02h: write character DL; AL is DL after it.
bool dos(Service& s, greg_t* g) {
  uint32_t eax = low32(g[REG_RAX]), dl = low32(g[REG_RDX]) & 0xFF;
  if ((eax >> 8 & 0xFF) != 0x02 || !s.room(1)) return false;
  s.write(uint8_t(dl));
  setLow8(g[REG_RAX], dl);
  return true;
}

}  // namespace

bool serveConsole(const ChildConsole& c, greg_t* g) {
  ConsolePage* page = c.page;
  if (!page || g[REG_TRAPNO] != 13 || c.memorySize < kScreenEnd) return false;
  uint32_t serve = page->serve, eip = low32(g[REG_RIP]);
  if (!serve || (uint64_t(g[REG_CSGSFS]) & 0xFFFF) != page->codeSelector || !readable(c, eip, 2)) return false;
  if (eip - page->stubBase < page->stubSize) return false;  // a handler of the program chained to the stub
  uint8_t vector = c.guest[eip + 1];
  if (c.guest[eip] != 0xCD || (low32(g[REG_ERR]) & 0xFFFF) != (uint32_t(vector) << 3 | 2)) return false;
  uint32_t count = page->count;
  if (count > kConsoleEvents) return false;
  Service s{*page, {c.guest + text::kScreenOffset, c.guest + text::kCursorOffset, page->row, page->col,
                    page->scrolledSinceMove != 0}, count};
  bool done = vector == 0x10 ? (serve & kServeVideo) && video(c, s, g) : vector == 0x21 && (serve & kServeDos) && dos(s, g);
  if (!done) return false;
  page->row = s.screen.row, page->col = s.screen.col, page->scrolledSinceMove = s.screen.scrolledSinceMove;
  page->count = s.count;
  page->served = 1;
  g[REG_RIP] = greg_t(uint32_t(eip + 2));
  return true;
}

}  // namespace dosvm::native
