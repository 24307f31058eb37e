// The instructions that raise a general protection fault at privilege 3
// and that the machine serves: INT n, IN, OUT, CLI, STI and HLT.
#include "traps.h"

namespace dosvm::native {

// Skips one optional 66h prefix, matches the opcode byte and fills a Trap only when the bytes it
// needs are available. Each refusal returns the default Trap, kind Other and length 0.
Trap decodeTrap(const uint8_t* code, uint32_t available, uint32_t edx) {
  Trap t;
  if (!code || available == 0) return t;
  // A lone 66h is not taken as a prefix, so op[0] stays inside the available bytes.
  bool operand16 = available >= 2 && code[0] == 0x66;
  const uint8_t* op = code + (operand16 ? 1 : 0);
  uint32_t left = available - (operand16 ? 1 : 0);
  uint32_t prefix = operand16 ? 1 : 0;
  int wide = operand16 ? 2 : 4;
  auto done = [&](TrapKind kind, uint32_t length) {
    t.kind = kind, t.length = prefix + length;
    return t;
  };
  switch (op[0]) {
    case 0xCD:
      if (left < 2 || operand16) return t;
      t.vector = op[1];
      return done(TrapKind::Interrupt, 2);
    case 0xE4: case 0xE5: case 0xE6: case 0xE7:
      if (left < 2) return t;
      // Bit 0 of the opcode picks the width, bit 1 the direction: 66h E7h 60h is a 2-byte OUT to
      // port 60h, length 3.
      t.port = op[1], t.size = (op[0] & 1) ? wide : 1;
      return done(op[0] & 2 ? TrapKind::PortOut : TrapKind::PortIn, 2);
    case 0xEC: case 0xED: case 0xEE: case 0xEF:
      t.port = edx & 0xFFFF, t.size = (op[0] & 1) ? wide : 1;
      return done(op[0] & 2 ? TrapKind::PortOut : TrapKind::PortIn, 1);
    case 0xFA: return operand16 ? t : done(TrapKind::Cli, 1);
    case 0xFB: return operand16 ? t : done(TrapKind::Sti, 1);
    case 0xF4: return operand16 ? t : done(TrapKind::Halt, 1);
    default: return t;
  }
}

}  // namespace dosvm::native
