// INT 33h, the mouse driver: a two-button mouse in the 640x200 virtual
// screen of the text modes. Its position and buttons start from --mouse and
// change only when the program sets them (there is no pointing device).
#include <algorithm>

#include "services.h"

namespace dosvm {

namespace {

void clampMouse(MouseState& ms) {
  ms.x = std::clamp(ms.x, ms.minX, ms.maxX);
  ms.y = std::clamp(ms.y, ms.minY, ms.maxY);
}

// INT 33h AX=0000h: reset driver (AX=FFFFh installed, BX buttons)
void resetMouse(Machine& m) {
  MouseState& ms = m.mouse;
  ms.visible = -1;
  ms.minX = 0, ms.maxX = 639, ms.minY = 0, ms.maxY = 199;
  clampMouse(ms);
  m.r.setAx(0xFFFF);
  m.r.setBx(2);
}

// INT 33h AX=0001h: show cursor
void showMouse(Machine& m) {
  if (m.mouse.visible < 0) m.mouse.visible++;
}

// INT 33h AX=0002h: hide cursor
void hideMouse(Machine& m) { m.mouse.visible--; }

// INT 33h AX=0003h: get position and buttons (BX buttons, CX x, DX y)
void getMouse(Machine& m) {
  m.r.setBx(uint16_t(m.mouse.buttons));
  m.r.setCx(uint16_t(m.mouse.x));
  m.r.setDx(uint16_t(m.mouse.y));
}

// INT 33h AX=0004h: set position (CX x, DX y)
void setMouse(Machine& m) {
  m.mouse.x = int16_t(m.r.cx());
  m.mouse.y = int16_t(m.r.dx());
  clampMouse(m.mouse);
}

// INT 33h AX=0005h/0006h: button press/release data (BX button): nothing pressed since
void buttonData(Machine& m) {
  m.r.setAx(uint16_t(m.mouse.buttons));
  m.r.setBx(0);
  m.r.setCx(uint16_t(m.mouse.x));
  m.r.setDx(uint16_t(m.mouse.y));
}

// INT 33h AX=0007h: set horizontal range (CX min, DX max)
void setRangeX(Machine& m) {
  m.mouse.minX = std::min<int16_t>(int16_t(m.r.cx()), int16_t(m.r.dx()));
  m.mouse.maxX = std::max<int16_t>(int16_t(m.r.cx()), int16_t(m.r.dx()));
  clampMouse(m.mouse);
}

// INT 33h AX=0008h: set vertical range (CX min, DX max)
void setRangeY(Machine& m) {
  m.mouse.minY = std::min<int16_t>(int16_t(m.r.cx()), int16_t(m.r.dx()));
  m.mouse.maxY = std::max<int16_t>(int16_t(m.r.cx()), int16_t(m.r.dx()));
  clampMouse(m.mouse);
}

// INT 33h AX=000Bh: motion counters since the last call (no motion)
void motion(Machine& m) {
  m.r.setCx(0);
  m.r.setDx(0);
}

// INT 33h AX=000Ch/000Fh/001Ah...: settings without effect here
void accepted(Machine&) {}

}  // namespace

const std::vector<ServiceEntry> kMouseServices = {
    {0x0000, resetMouse, "reset driver"},        {0x0021, resetMouse, "software reset"},
    {0x0001, showMouse, "show cursor"},          {0x0002, hideMouse, "hide cursor"},
    {0x0003, getMouse, "get position and buttons"}, {0x0004, setMouse, "set position"},
    {0x0005, buttonData, "button press data"},   {0x0006, buttonData, "button release data"},
    {0x0007, setRangeX, "set horizontal range"}, {0x0008, setRangeY, "set vertical range"},
    {0x000B, motion, "read motion counters"},    {0x000C, accepted, "set event handler"},
    {0x000F, accepted, "set mickey ratio"},      {0x001A, accepted, "set sensitivity"},
};

}  // namespace dosvm
