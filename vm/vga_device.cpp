// The graphics adapter: mode state, the frame buffers, the default palette,
// the BIOS video functions that differ in graphics modes and the VESA BIOS
// extensions. The text-mode functions stay those of bios_video.cpp.
#include "vga_device.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "machine.h"
#include "services.h"
#include "text_render.h"
#include "trace.h"

namespace dosvm {

namespace {

constexpr uint16_t kVesaOk = 0x004F, kVesaFailed = 0x014F, kVesaInvalidInMode = 0x034F;
constexpr uint32_t kWindowSize = 0x10000;  // the 64 KiB window at 0xA0000 of a banked mode
constexpr uint32_t kVesaTables = kVesaInfoSeg * 16u;  // OEM string and mode list
constexpr uint16_t kLfbBit = 0x4000, kKeepMemoryBit = 0x8000;

struct VesaMode {
  uint16_t number;
  int width, height;
};
constexpr VesaMode kVesaModes[] = {{0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}};

const VesaMode* findVesaMode(uint16_t number) {
  for (const VesaMode& v : kVesaModes)
    if (v.number == (number & 0x1FF)) return &v;
  return nullptr;
}

// The text-mode service of bios_video.cpp for function AH.
void textService(Machine& m, uint8_t ah) {
  for (const ServiceEntry& e : kVideoServices)
    if (e.function == ah) return e.run(m);
}

int textColumns(const VgaDevice& g) { return std::min(g.width / 8, 80); }
int textRows(const VgaDevice& g) { return std::min(g.height / g.charHeight, 25); }

uint8_t* framePointer(Machine& m) {
  VgaDevice& g = m.vga;
  if (g.frame == kLfbBase) return g.lfb;
  return m.writeSpan(g.frame, g.pitch * uint32_t(g.height));
}

// In a banked mode the window at 0xA0000 holds the current bank: the frame
// gets it back before anyone reads the frame, and the window is filled again
// after the BIOS drew into the frame.
void windowToFrame(Machine& m) {
  VgaDevice& g = m.vga;
  uint32_t at = g.bank * kWindowSize;
  if (g.banked && at < kLfbSize) std::memcpy(g.lfb + at, m.readSpan(kVgaBase, kWindowSize), std::min(kWindowSize, kLfbSize - at));
}

void frameToWindow(Machine& m) {
  VgaDevice& g = m.vga;
  uint32_t at = g.bank * kWindowSize;
  if (g.banked && at < kLfbSize) std::memcpy(m.writeSpan(kVgaBase, kWindowSize), g.lfb + at, std::min(kWindowSize, kLfbSize - at));
}

// Keeps the window and the frame in step around a BIOS drawing service.
struct BankSync {
  Machine& m;
  explicit BankSync(Machine& machine) : m(machine) { windowToFrame(m); }
  ~BankSync() { frameToWindow(m); }
};

void putPixel(Machine& m, int x, int y, uint8_t colour) {
  VgaDevice& g = m.vga;
  uint8_t* f = framePointer(m);
  if (f && x >= 0 && y >= 0 && x < g.width && y < g.height) f[uint32_t(y) * g.pitch + uint32_t(x)] = colour;
}

// One character cell at a text position: glyph pixels in `colour`, the
// rest in colour 0, as the BIOS draws characters in the 256-colour modes.
void drawGlyph(Machine& m, int row, int col, uint8_t ch, uint8_t colour) {
  VgaDevice& g = m.vga;
  int x0 = col * 8, y0 = row * g.charHeight;
  for (int y = 0; y < g.charHeight; y++) {
    uint8_t bits = g.charHeight == 8 ? glyph8x8(ch)[y] : glyph8x16(ch)[y];
    for (int x = 0; x < 8; x++) putPixel(m, x0 + x, y0 + y, (bits & (0x80 >> x)) ? colour : 0);
  }
}

// Moves the text rows top..bottom of the columns left..right by `lines`
// rows (0: clears them), filling with `fill`.
void scrollFrame(Machine& m, int lines, int top, int left, int bottom, int right, uint8_t fill, bool up) {
  VgaDevice& g = m.vga;
  uint8_t* f = framePointer(m);
  if (!f) return;
  bottom = std::min(bottom, textRows(g) - 1);
  right = std::min(right, textColumns(g) - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1, ch = g.charHeight;
  if (lines <= 0 || lines > height) lines = height;
  size_t span = size_t(right - left + 1) * 8;
  for (int i = 0; i < height * ch; i++) {
    int y = up ? top * ch + i : (bottom + 1) * ch - 1 - i;
    int from = up ? y + lines * ch : y - lines * ch;
    bool inside = up ? from < (bottom + 1) * ch : from >= top * ch;
    uint8_t* dst = f + size_t(y) * g.pitch + size_t(left) * 8;
    if (inside) std::memmove(dst, f + size_t(from) * g.pitch + size_t(left) * 8, span);
    else std::memset(dst, fill, span);
  }
}

void setDefaultMouseRange(Machine& m) {
  MouseState& ms = m.mouse;
  if (m.vga.graphics) {
    ms.minX = 0, ms.maxX = m.vga.width - 1, ms.minY = 0, ms.maxY = m.vga.height - 1;
  } else {
    ms.minX = 0, ms.maxX = 639, ms.minY = 0, ms.maxY = 199;
  }
  ms.x = std::clamp(ms.x, ms.minX, ms.maxX);
  ms.y = std::clamp(ms.y, ms.minY, ms.maxY);
}

// ---- INT 10h in graphics modes ----

// INT 10h AH=00h: set video mode (AL; bit 7 keeps the memory)
void setMode(Machine& m) {
  if (!vgaSetMode(m, m.r.al() & 0x7F, !(m.r.al() & 0x80))) textService(m, 0x00);
}

// INT 10h AH=06h: scroll window up (graphics: the frame, fill colour BH)
void scrollUp(Machine& m) {
  if (!m.vga.graphics) return textService(m, 0x06);
  BankSync sync(m);
  scrollFrame(m, m.r.al(), m.r.ch(), m.r.cl(), m.r.dh(), m.r.dl(), m.r.bh(), true);
}

// INT 10h AH=07h: scroll window down
void scrollDown(Machine& m) {
  if (!m.vga.graphics) return textService(m, 0x07);
  BankSync sync(m);
  scrollFrame(m, m.r.al(), m.r.ch(), m.r.cl(), m.r.dh(), m.r.dl(), m.r.bh(), false);
}

// INT 10h AH=09h: write character AL in colour BL, CX times, at the cursor
void writeChar(Machine& m) {
  if (!m.vga.graphics) return textService(m, 0x09);
  BankSync sync(m);
  int row = m.video.row, col = m.video.col;
  for (uint32_t i = 0; i < m.r.cx() && row < textRows(m.vga); i++) {
    drawGlyph(m, row, col, m.r.al(), m.r.bl());
    m.s.out.put(m.r.al());  // as in the text mode
    if (++col >= textColumns(m.vga)) col = 0, row++;
  }
}

// INT 10h AH=0Ah: write character AL, CX times (graphics: in colour BL)
void writeCharOnly(Machine& m) {
  if (!m.vga.graphics) return textService(m, 0x0A);
  writeChar(m);
}

// INT 10h AH=0Ch: write pixel (AL colour, CX x, DX y)
void writePixel(Machine& m) {
  if (!m.vga.graphics) return;
  BankSync sync(m);
  putPixel(m, m.r.cx(), m.r.dx(), m.r.al());
}

// INT 10h AH=0Dh: read pixel (CX x, DX y -> AL colour)
void readPixel(Machine& m) {
  VgaDevice& g = m.vga;
  windowToFrame(m);
  uint8_t* f = framePointer(m);
  int x = m.r.cx(), y = m.r.dx();
  m.r.setAl(g.graphics && f && x < g.width && y < g.height ? f[uint32_t(y) * g.pitch + uint32_t(x)] : 0);
}

// INT 10h AH=0Eh: teletype output (graphics: the glyph in colour BL)
void teletype(Machine& m) {
  m.vga.teletypeColour = m.r.bl();
  consoleWrite(m, m.r.al());
  m.vga.teletypeColour = 15;
}

// INT 10h AH=10h: palette; AL=15h reads one DAC register (BX; DH red,
// CH green, CL blue), AL=17h a block (BX first, CX count, to ES:EDX); the
// other functions are those of the text BIOS
void palette(Machine& m) {
  const auto& dac = m.video.dac;
  if (m.r.al() == 0x15) {
    uint32_t i = m.r.bx() & 0xFF;
    m.r.setDh(dac[i * 3]), m.r.setCh(dac[i * 3 + 1]), m.r.setCl(dac[i * 3 + 2]);
  } else if (m.r.al() == 0x17) {
    uint32_t first = m.r.bx() & 0xFF, count = std::min<uint32_t>(m.r.cx(), 256 - first);
    uint32_t p = m.linear(m.r.es, m.r.edx);
    uint8_t* dst = m.writeSpan(p, count * 3);
    if (!dst) return m.badPointer(p, count * 3);
    std::memcpy(dst, dac.data() + first * 3, count * 3);
  } else {
    textService(m, 0x10);
  }
}

// INT 10h AH=0Fh: get video mode (AL mode, AH columns)
void getMode(Machine& m) {
  textService(m, 0x0F);
  if (m.vga.graphics) m.r.setAh(uint8_t(textColumns(m.vga)));
}

// ---- INT 10h AH=4Fh: the VESA BIOS extensions ----

// The buffer of `size` bytes at ES:EDI for a VESA table, zero-filled;
// nullptr (and the run ends) when it lies outside what the program may
// write (outside memory, the machine's tables, the stack's guard page).
uint8_t* vesaBuffer(Machine& m, uint32_t size) {
  uint32_t p = m.linear(m.r.es, m.r.edi);
  uint8_t* dst = m.writeSpan(p, size);
  if (!dst) m.badPointer(p, size);
  else std::memset(dst, 0, size);
  return dst;
}

void put16(uint8_t* p, uint32_t offset, uint16_t v) { std::memcpy(p + offset, &v, 2); }
void put32(uint8_t* p, uint32_t offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }

// INT 10h AX=4F00h: return controller information (ES:EDI, 512 bytes)
void vesaInfo(Machine& m) {
  uint8_t* p = vesaBuffer(m, 512);
  if (!p) return;
  std::memcpy(p, "VESA", 4);
  put16(p, 0x04, 0x0200);                                   // version 2.0
  put32(p, 0x06, uint32_t(kVesaInfoSeg) << 16 | 0x0000);  // OEM string
  put32(p, 0x0A, 0);                                        // capabilities: 6-bit DAC
  put32(p, 0x0E, uint32_t(kVesaInfoSeg) << 16 | 0x0040);  // mode list
  put16(p, 0x12, uint16_t(kLfbSize >> 16));                 // memory in 64 KiB blocks
  put16(p, 0x14, 0x0100);                                   // OEM software revision
  put32(p, 0x16, uint32_t(kVesaInfoSeg) << 16 | 0x0000);  // vendor, product, revision
  put32(p, 0x1A, uint32_t(kVesaInfoSeg) << 16 | 0x0000);
  put32(p, 0x1E, uint32_t(kVesaInfoSeg) << 16 | 0x0000);
  m.r.setAx(kVesaOk);
}

// INT 10h AX=4F01h: return mode information (CX mode, ES:EDI, 256 bytes)
void vesaModeInfo(Machine& m) {
  const VesaMode* v = findVesaMode(m.r.cx());
  if (!v) return m.r.setAx(kVesaFailed);
  uint8_t* p = vesaBuffer(m, 256);
  if (!p) return;
  put16(p, 0x00, 0x009B);             // supported, colour, graphics, linear frame buffer
  p[0x02] = 0x07;                     // window A: exists, readable, writable
  put16(p, 0x04, 64);                 // window granularity and size in KiB
  put16(p, 0x06, 64);
  put16(p, 0x08, 0xA000);             // window A segment
  put16(p, 0x10, uint16_t(v->width)); // bytes per line
  put16(p, 0x12, uint16_t(v->width));
  put16(p, 0x14, uint16_t(v->height));
  p[0x16] = 8, p[0x17] = 16;          // character cell
  p[0x18] = 1, p[0x19] = 8;           // one plane, 8 bits per pixel
  p[0x1A] = 1, p[0x1B] = 4;           // one bank, packed pixels
  p[0x1D] = uint8_t(kLfbSize / uint32_t(v->width * v->height) - 1);  // image pages - 1
  p[0x1E] = 1;
  put32(p, 0x28, kLfbBase);           // physical address of the frame buffer
  put16(p, 0x32, uint16_t(v->width)); // bytes per line (linear)
  m.r.setAx(kVesaOk);
}

// INT 10h AX=4F02h: set VESA mode (BX mode; bit 14 linear frame buffer,
// bit 15 keeps the memory). BIOS mode numbers below 100h are set too.
void vesaSetMode(Machine& m) {
  uint16_t mode = m.r.bx() & 0x1FF;
  bool keep = m.r.bx() & kKeepMemoryBit, ok;
  if (mode < 0x100) {
    ok = mode == 0x13 || mode <= 7;
    uint32_t eax = m.r.eax;
    m.r.setAl(uint8_t(mode | (keep ? 0x80 : 0)));
    if (ok) setMode(m);
    m.r.eax = eax;
  } else {
    ok = vgaSetMode(m, mode, !keep);
    if (ok && !(m.r.bx() & kLfbBit)) {  // banked: the window shows bank 0
      m.vga.banked = true;
      frameToWindow(m);
    }
  }
  m.r.setAx(ok ? kVesaOk : kVesaFailed);
}

// INT 10h AX=4F03h: return current mode (BX)
void vesaGetMode(Machine& m) {
  m.r.setBx(uint16_t(m.vga.mode | (m.vga.frame == kLfbBase && !m.vga.banked ? kLfbBit : 0)));
  m.r.setAx(kVesaOk);
}

// INT 10h AX=4F05h: display window control (BL window 0; BH 00h set the
// bank DX in 64 KiB units, 01h get it in DX); only in a banked VESA mode
void vesaWindow(Machine& m) {
  VgaDevice& g = m.vga;
  if (!g.banked) return m.r.setAx(kVesaInvalidInMode);
  if (m.r.bl() != 0 || m.r.bh() > 1) return m.r.setAx(kVesaFailed);
  if (m.r.bh() == 1) {
    m.r.setDx(uint16_t(g.bank));
    return m.r.setAx(kVesaOk);
  }
  if (uint32_t(m.r.dx()) * kWindowSize >= kLfbSize) return m.r.setAx(kVesaFailed);
  windowToFrame(m);
  g.bank = m.r.dx();
  frameToWindow(m);
  m.r.setAx(kVesaOk);
}

// INT 10h AH=4Fh: the VESA function in AL
void vesa(Machine& m) {
  switch (m.r.al()) {
    case 0x00: return vesaInfo(m);
    case 0x01: return vesaModeInfo(m);
    case 0x02: return vesaSetMode(m);
    case 0x03: return vesaGetMode(m);
    case 0x05: return vesaWindow(m);
    default:
      DOSVM_TRACE(kTraceInt, "INT 10h AX=4F%02Xh: not emulated", m.r.al());
      m.r.setAx(kVesaFailed);
  }
}

// INT 33h AX=0000h/0021h: reset the mouse driver; in a graphics mode its
// range is then the mode's pixels
void resetMouse(Machine& m) {
  for (const ServiceEntry& e : kMouseServices)
    if (e.function == m.r.ax()) {
      e.run(m);
      break;
    }
  setDefaultMouseRange(m);
}

}  // namespace

void vgaDefaultPalette(uint8_t dac[768]) {
  auto set = [&](int i, int r, int g, int b) { dac[i * 3] = uint8_t(r), dac[i * 3 + 1] = uint8_t(g), dac[i * 3 + 2] = uint8_t(b); };
  for (int i = 0; i < 16; i++) {  // the 16 colours of the text attributes
    uint32_t c = textColour(i);
    set(i, (c >> 16 & 0xFF) >> 2, (c >> 8 & 0xFF) >> 2, (c & 0xFF) >> 2);
  }
  static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; i++) set(16 + i, greys[i], greys[i], greys[i]);
  // 24 hues at three brightnesses and three saturations: levels run from
  // the lowest component to the highest around the colour wheel.
  static const uint8_t levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                       {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                       {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int block = 0; block < 9; block++)
    for (int hue = 0; hue < 24; hue++) {
      const uint8_t* L = levels[block];
      int seg = hue / 4, step = hue % 4, r, g, b;
      switch (seg) {
        case 0: r = L[step], g = L[0], b = L[4]; break;      // blue to magenta
        case 1: r = L[4], g = L[0], b = L[4 - step]; break;  // magenta to red
        case 2: r = L[4], g = L[step], b = L[0]; break;      // red to yellow
        case 3: r = L[4 - step], g = L[4], b = L[0]; break;  // yellow to green
        case 4: r = L[0], g = L[4], b = L[step]; break;      // green to cyan
        default: r = L[0], g = L[4 - step], b = L[4]; break; // cyan to blue
      }
      set(32 + block * 24 + hue, r, g, b);
    }
  for (int i = 248; i < 256; i++) set(i, 0, 0, 0);
}

void vgaAttach(Machine& m) {
  VgaDevice& g = m.vga;
  // The engine's memory: the native engine shares it with its child.
  uint8_t* p = m.engine->allocateGuestMemory(kLfbSize);
  g.lfbMemory = std::shared_ptr<uint8_t>(p, [](uint8_t* q) { munmap(q, kLfbSize); });
  g.lfb = g.lfbMemory.get();
  // The frame buffer lies in the address space above memory, one large
  // page maps it one to one, and it holds no code.
  m.mapBlock(kLfbBase, kLfbSize, g.lfb, false);
  m.writeTable32(kPageDirBase + (kLfbBase >> 22) * 4, kLfbBase | 0x87);
  vgaDefaultPalette(m.video.dac.data());
  // VESA tables in low memory: the OEM string and the mode list.
  const char oem[] = "dosvm VGA";
  std::memcpy(m.writeSpan(kVesaTables, sizeof oem), oem, sizeof oem);
  uint32_t list = kVesaTables + 0x40;
  for (const VesaMode& v : kVesaModes) m.write16(list, v.number), list += 2;
  m.write16(list, 0xFFFF);
}

void vgaHandOver(Machine& to, Machine& from) {
  VgaDevice& t = to.vga;
  const VgaDevice& f = from.vga;
  t.mode = f.mode, t.graphics = f.graphics, t.width = f.width, t.height = f.height;
  t.pitch = f.pitch, t.frame = f.frame, t.charHeight = f.charHeight;
  t.banked = f.banked, t.bank = f.bank;
  std::memcpy(to.writeSpan(kVgaBase, 0x10000), from.readSpan(kVgaBase, 0x10000), 0x10000);
  if (f.frame == kLfbBase) std::memcpy(t.lfb, f.lfb, size_t(f.pitch) * f.height);
  to.write8(kBdaBase + 0x49, from.read8(kBdaBase + 0x49));
  to.write16(kBdaBase + 0x4A, from.read16(kBdaBase + 0x4A));
}

bool vgaSetMode(Machine& m, uint16_t mode, bool clear) {
  VgaDevice& g = m.vga;
  const VesaMode* v = mode >= 0x100 ? findVesaMode(mode) : nullptr;
  if (mode != 0x13 && !v && mode > 7) return false;
  DOSVM_TRACE(kTraceInt, "video mode %Xh", mode);
  g.mode = mode;
  g.graphics = mode == 0x13 || v;
  g.banked = false, g.bank = 0;
  vgaDefaultPalette(m.video.dac.data());
  if (!g.graphics) {  // a text mode: bios_video.cpp does the rest
    g.width = 640, g.height = 400, g.pitch = 0, g.frame = 0, g.charHeight = 16;
    setDefaultMouseRange(m);
    return false;
  }
  if (v) {
    g.width = v->width, g.height = v->height, g.frame = kLfbBase, g.charHeight = 16;
    if (clear) std::memset(g.lfb, 0, kLfbSize);
  } else {
    g.width = 320, g.height = 200, g.frame = kVgaBase, g.charHeight = 8;
    if (clear) std::memset(m.writeSpan(kVgaBase, 0x10000), 0, 0x10000);
  }
  g.pitch = uint32_t(g.width);
  m.video.mode = 0x13;  // what INT 10h AH=0Fh reports for every 256-colour mode
  m.write8(kBdaBase + 0x49, 0x13);
  m.write16(kBdaBase + 0x4A, uint16_t(textColumns(g)));
  m.s.out.finishLine();
  screenSetCursor(m, 0, 0);
  setDefaultMouseRange(m);
  return true;
}

bool vgaTeletype(Machine& m, uint8_t ch) {
  VgaDevice& g = m.vga;
  if (!g.graphics) return false;
  BankSync sync(m);
  int row = m.video.row, col = m.video.col, rows = textRows(g), cols = textColumns(g);
  switch (ch) {
    case 7: return true;
    case 8: if (col > 0) col--; break;
    case '\r': col = 0; break;
    case '\n': row++; break;
    default:
      drawGlyph(m, row, col, ch, g.teletypeColour);
      if (++col >= cols) col = 0, row++;
  }
  if (row >= rows) {
    scrollFrame(m, 1, 0, 0, rows - 1, cols - 1, 0, true);
    row = rows - 1;
  }
  screenSetCursor(m, row, col);
  return true;
}

Picture vgaPicture(Machine& m) {
  VgaDevice& g = m.vga;
  Picture pic;
  windowToFrame(m);
  uint8_t* f = g.graphics ? framePointer(m) : nullptr;
  if (!f) {
    renderTextScreen(m, pic);
    return pic;
  }
  pic.width = g.width, pic.height = g.height;
  pic.rgb.resize(size_t(g.width) * g.height * 3);
  uint8_t rgb[768];
  for (int i = 0; i < 768; i++) rgb[i] = uint8_t((m.video.dac[i] & 63) * 255 / 63);
  uint8_t* out = pic.rgb.data();
  for (int y = 0; y < g.height; y++) {
    const uint8_t* line = f + size_t(y) * g.pitch;
    for (int x = 0; x < g.width; x++, out += 3) std::memcpy(out, rgb + line[x] * 3, 3);
  }
  return pic;
}

const std::vector<ServiceEntry> kGraphicsVideoServices = {
    {0x00, setMode, "set video mode"},
    {0x06, scrollUp, "scroll window up"},
    {0x07, scrollDown, "scroll window down"},
    {0x09, writeChar, "write character and attribute"},
    {0x0A, writeCharOnly, "write character"},
    {0x0C, writePixel, "write pixel"},
    {0x0D, readPixel, "read pixel"},
    {0x0E, teletype, "teletype output"},
    {0x0F, getMode, "get video mode"},
    {0x10, palette, "palette"},
    {0x4F, vesa, "VESA BIOS extensions"},
};

const std::vector<ServiceEntry> kGraphicsMouseServices = {
    {0x0000, resetMouse, "reset driver"},
    {0x0021, resetMouse, "software reset"},
};

}  // namespace dosvm
