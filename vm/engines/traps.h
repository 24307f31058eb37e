// What a trap of the guest asks for, decoded from guest memory (on the
// native engine by the parent, never from anything the child says beyond
// the registers), and how it is served: the same on both engines.
#pragma once

#include <cstdint>

#include "engine.h"

namespace dosvm::traps {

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

// What serving a trap leaves to the engine: nothing (Done), the machine's
// interrupt flag cleared (Cli) or set (Sti), the run ended at a HLT
// (Halt); NotServed: not an instruction the machine serves, nothing done.
enum class Served { Done, Cli, Sti, Halt, NotServed };

// Serves a trap of decodeTrap through the engine's registers: EIP moves
// past the instruction first (so a service sees it there and may move it
// on), then INT n and the port accesses go to the machine (client); IN
// writes the port's width of EAX and keeps the rest, OUT hands on that
// width. CLI, STI and HLT only move EIP: their effect is on the engine's
// own state, which the answer names.
Served serveTrap(const Trap& t, Engine& engine, EngineClient& client);

// INSB/W/D and OUTSB/W/D, which fault at privilege 3 as IN and OUT do: the
// port is DX, memory ES:EDI for INS and DS:ESI (or the segment of a
// prefix) for OUTS, with 32-bit addresses.
struct StringIo {
  bool in = false;       // INS, else OUTS
  bool rep = false;      // REP (F3h): ECX times
  int size = 1;          // 1, 2 or 4 bytes a step
  uint8_t segment = 0;   // OUTS: the segment prefix (26h, 2Eh, 36h, 3Eh, 64h, 65h), 0 for DS
  uint32_t length = 0;   // bytes of the instruction
};
// False for anything else (an address-size prefix, LOCK, bytes cut short).
bool decodeStringIo(const uint8_t* code, uint32_t available, StringIo& out);

}  // namespace dosvm::traps
