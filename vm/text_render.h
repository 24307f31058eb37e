// The character font of the machine, drawn here as bitmaps: every glyph is a
// 5x8 design (7 rows above the base line, 1 below) placed in an 8x8 cell for
// mode 13h and doubled in height into an 8x16 cell for the other modes and
// for the picture of the text screen. Printable ASCII, the block and shade
// characters and the box-drawing characters of the usual DOS code page have
// glyphs; every other code is drawn as a small hollow box.
#pragma once

#include <array>
#include <cstdint>

namespace dosvm {

class Machine;
struct Picture;

// One glyph: a byte per row, bit 7 the leftmost pixel.
using Glyph8 = std::array<uint8_t, 8>;
using Glyph16 = std::array<uint8_t, 16>;
const Glyph8& glyph8x8(uint8_t ch);
const Glyph16& glyph8x16(uint8_t ch);

// The 16 colours of the text attributes as 0xRRGGBB.
uint32_t textColour(int index);

// The 80x25 text screen at 0xB8000 drawn with the 8x16 font: 640x400 pixels,
// foreground attribute bits 0-3, background bits 4-7.
void renderTextScreen(Machine& m, Picture& out);

}  // namespace dosvm
