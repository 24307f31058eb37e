// What a trap of the guest asks for, decoded by the parent from guest
// memory (never from anything the child says beyond the registers).
#pragma once

#include <cstdint>

namespace dosvm::native {

enum class TrapKind { Interrupt, PortIn, PortOut, Cli, Sti, Halt, Other };

struct Trap {
  TrapKind kind = TrapKind::Other;
  uint32_t vector = 0;   // Interrupt
  uint32_t port = 0;     // PortIn, PortOut: the port (immediate or DX)
  int size = 1;          // PortIn, PortOut: 1, 2 or 4 bytes
  uint32_t length = 0;   // bytes of the instruction
};

// Decodes the instruction whose bytes are `code` (up to `available` of
// them) with EDX = edx. An instruction it does not serve is Other.
Trap decodeTrap(const uint8_t* code, uint32_t available, uint32_t edx);

}  // namespace dosvm::native
