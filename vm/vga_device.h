// The graphics adapter: mode 13h (320x200, 256 colours, at 0xA0000), the
// VESA modes 101h/103h/105h (640x480, 800x600, 1024x768, 256 colours) in a
// linear frame buffer at kLfbBase, the BIOS character output in graphics
// modes, and the picture of the screen as RGB pixels for the PNG and the
// window. The palette (DAC) registers live in VideoState with the ports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace dosvm {

class Machine;
struct ServiceEntry;

constexpr uint32_t kLfbBase = 0xE0000000;  // linear frame buffer of the VESA modes
constexpr uint32_t kLfbSize = 0x00400000;  // 4 MiB, one large page
constexpr uint32_t kVesaInfoSeg = 0x00C0;  // real-mode segment of the VESA tables (0xC00)

struct VgaDevice {
  uint16_t mode = 3;          // 3 text, 13h, or a VESA mode number
  bool graphics = false;      // a graphics mode is on
  int width = 640, height = 400;  // pixels of the picture (the text screen is drawn 640x400)
  uint32_t pitch = 0;         // bytes per line of the frame
  uint32_t frame = 0;         // linear address of the visible frame
  int charHeight = 16;        // glyph height of the BIOS characters (8 in mode 13h)
  bool banked = false;        // a VESA mode set without its linear frame buffer:
  uint32_t bank = 0;          //   0xA0000 shows 64 KiB bank `bank` of the frame
  uint8_t teletypeColour = 15; // glyph colour of the teletype (BL of INT 10h AH=0Eh)
  uint8_t* lfb = nullptr;     // host memory behind kLfbBase
  std::shared_ptr<uint8_t> lfbMemory;  // owns it (freed after the engine)
};

// An RGB picture, 3 bytes per pixel, row after row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Maps the frame buffer and sets the power-on palette; called once per machine.
void vgaAttach(Machine& m);
// A program started by SHELL takes over its parent's graphics mode and
// frame, and the parent takes them back when it ends.
void vgaHandOver(Machine& to, Machine& from);
// Sets a mode as INT 10h would; false for a mode that does not exist.
bool vgaSetMode(Machine& m, uint16_t mode, bool clear);
// The BIOS teletype in a graphics mode (false in the text mode: not handled).
bool vgaTeletype(Machine& m, uint8_t ch);
// The screen as it is seen now: the frame through the palette, or the text
// screen drawn with the font.
Picture vgaPicture(Machine& m);
// 256-colour default palette of the VGA, 6 bits per component.
void vgaDefaultPalette(uint8_t dac[768]);

// INT 10h services of the graphics adapter; they replace the text-only ones.
extern const std::vector<ServiceEntry> kGraphicsVideoServices;
// INT 33h reset in a graphics mode: the range of the mode's pixels.
extern const std::vector<ServiceEntry> kGraphicsMouseServices;

}  // namespace dosvm
