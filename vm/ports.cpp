// I/O ports: the port router picks the device of a port; each device is a
// small pair of functions. Unknown ports read FFh and ignore writes.
#include <chrono>
#include <ctime>

#include "display_timing.h"
#include "machine.h"
#include "services.h"
#include "trace.h"

namespace dosvm {

namespace {

// Ports 3C7h/3C8h/3C9h: the VGA palette (DAC), three 6-bit components per entry.
uint32_t dacIn(Machine& m, uint32_t port) {
  VideoState& v = m.video;
  if (port == 0x3C9) {
    uint8_t value = v.dac[v.dacReadIndex * 3 + v.dacComponent];
    if (++v.dacComponent == 3) v.dacComponent = 0, v.dacReadIndex++;
    return value;
  }
  return port == 0x3C8 ? v.dacWriteIndex : 0;
}

void dacOut(Machine& m, uint32_t port, uint8_t value) {
  VideoState& v = m.video;
  if (port == 0x3C7) v.dacReadIndex = value, v.dacComponent = 0;
  if (port == 0x3C8) v.dacWriteIndex = value, v.dacComponent = 0;
  if (port == 0x3C9) {
    v.dac[v.dacWriteIndex * 3 + v.dacComponent] = value & 63;
    if (++v.dacComponent == 3) v.dacComponent = 0, v.dacWriteIndex++;
  }
}

// Port 3DAh: input status, the display's timing in real time at the
// current mode's rate (a loop that waits for the retrace before each
// picture draws 70 of them a second in mode 13h, as on the PC).
uint32_t statusIn(Machine& m) {
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - m.s.started).count();
  return displayStatus(displayTiming(m.vga.graphics && m.vga.mode >= 0x100, m.vga.height), t);
}

// Ports 3D4h/3D5h: CRTC index and data; registers 0Eh/0Fh move the cursor.
uint32_t crtcIn(Machine& m, uint32_t port) {
  if (port == 0x3D4) return m.video.crtcIndex;
  uint16_t pos = uint16_t(m.video.row * 80 + m.video.col);
  if (m.video.crtcIndex == 0x0E) return pos >> 8;
  if (m.video.crtcIndex == 0x0F) return pos & 0xFF;
  return 0;
}

void crtcOut(Machine& m, uint32_t port, uint8_t value) {
  if (port == 0x3D4) {
    m.video.crtcIndex = value;
    return;
  }
  uint16_t pos = uint16_t(m.video.row * 80 + m.video.col);
  if (m.video.crtcIndex == 0x0E) pos = uint16_t((pos & 0xFF) | value << 8);
  else if (m.video.crtcIndex == 0x0F) pos = uint16_t((pos & 0xFF00) | value);
  else return;
  screenSetCursor(m, (pos / 80) % 25, pos % 80);
}

// Ports 40h-43h: the timer chip, channel 0 counting down at 1.193182 MHz.
uint16_t pitCount(Machine& m) {
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - m.s.started).count();
  return uint16_t(0xFFFF - uint64_t(t * 1193182.0) % 0x10000);
}

uint32_t pitIn(Machine& m, uint32_t port) {
  if (port != 0x40) return 0xFF;
  PortState& p = m.ports;
  uint16_t count = p.pitLatched ? p.pitLatch : pitCount(m);
  uint8_t value = p.pitLowByteNext ? uint8_t(count) : uint8_t(count >> 8);
  if (!p.pitLowByteNext) p.pitLatched = false;
  p.pitLowByteNext = !p.pitLowByteNext;
  return value;
}

void pitOut(Machine& m, uint32_t port, uint8_t value) {
  if (port == 0x43 && (value & 0x30) == 0) {  // latch channel 0
    m.ports.pitLatch = pitCount(m);
    m.ports.pitLatched = true;
    m.ports.pitLowByteNext = true;
  } else if (port == 0x43) {
    m.ports.pitMode = value;
  }
}

// Ports 70h/71h: CMOS real-time clock (BCD time and date).
uint32_t cmosIn(Machine& m) {
  std::tm tm = localTime();
  switch (m.ports.cmosIndex & 0x7F) {
    case 0x00: return toBcd(tm.tm_sec);
    case 0x02: return toBcd(tm.tm_min);
    case 0x04: return toBcd(tm.tm_hour);
    case 0x06: return uint32_t(tm.tm_wday + 1);
    case 0x07: return toBcd(tm.tm_mday);
    case 0x08: return toBcd(tm.tm_mon + 1);
    case 0x09: return toBcd(tm.tm_year % 100);
    case 0x0A: return 0x26;  // no update in progress
    case 0x0B: return 0x02;  // 24-hour BCD
    case 0x32: return toBcd((tm.tm_year + 1900) / 100);
    default: return 0;
  }
}

}  // namespace

uint32_t Machine::onPortIn(uint32_t port, int size) {
  uint32_t value = size == 1 ? 0xFF : size == 2 ? 0xFFFF : 0xFFFFFFFF;
  switch (port) {
    case 0x3C7: case 0x3C8: case 0x3C9: value = dacIn(*this, port); break;
    case 0x3DA: value = statusIn(*this); break;
    case 0x3D4: case 0x3D5: value = crtcIn(*this, port); break;
    case 0x40: case 0x41: case 0x42: case 0x43: value = pitIn(*this, port); break;
    case 0x60: value = ports.lastScan; break;
    case 0x61: value = ports.speaker; break;
    case 0x64: value = 0x1C; break;  // keyboard controller ready, no data
    case 0x71: value = cmosIn(*this); break;
    case 0x70: value = ports.cmosIndex; break;
    default: DOSVM_TRACE(kTracePort, "IN %04Xh: no device", port);
  }
  DOSVM_TRACE(kTracePort, "IN %04Xh (%d) -> %02Xh", port, size, value);
  return value;
}

void Machine::onPortOut(uint32_t port, int size, uint32_t value) {
  DOSVM_TRACE(kTracePort, "OUT %04Xh (%d) <- %Xh", port, size, value);
  uint8_t low = uint8_t(value);
  switch (port) {
    case 0x3C7: case 0x3C8: case 0x3C9: dacOut(*this, port, low); break;
    case 0x3D4:
      crtcOut(*this, port, low);
      if (size == 2) crtcOut(*this, 0x3D5, uint8_t(value >> 8));  // OUT DX, AX: index and data
      break;
    case 0x3D5: crtcOut(*this, port, low); break;
    case 0x40: case 0x41: case 0x42: case 0x43: pitOut(*this, port, low); break;
    case 0x61: ports.speaker = low; break;
    case 0x70: ports.cmosIndex = low; break;
    case 0x20: case 0xA0: case 0x21: case 0xA1: break;  // interrupt controller: accepted
    case 0x3C4: case 0x3C5: case 0x3CE: case 0x3CF: break;  // sequencer, graphics controller
    default: DOSVM_TRACE(kTracePort, "OUT %04Xh: no device", port);
  }
}

}  // namespace dosvm
