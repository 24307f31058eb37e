// The instructions that raise a general protection fault at privilege 3
// and that the machine serves, decoded and served as both engines serve
// them: INT n, IN, OUT, CLI, STI and HLT. Prefixes
// count as the processor counts them: the operand size chooses the width
// of IN and OUT, and the others (segment, address size, REP) change
// nothing of these instructions.
#include "traps.h"

namespace dosvm::traps {

namespace {

bool ignoredPrefix(uint8_t b) {
  switch (b) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:  // segments
    case 0x67: case 0xF2: case 0xF3:                                   // address size, REP
      return true;
    default: return false;
  }
}

}  // namespace

Trap decodeTrap(const uint8_t* code, uint32_t available, uint32_t edx) {
  Trap t;
  if (!code || available == 0) return t;
  constexpr uint32_t kMaxLength = 15;  // the processor's limit for one instruction
  uint32_t prefix = 0;
  bool operand16 = false;
  while (prefix < available && prefix < kMaxLength && (code[prefix] == 0x66 || ignoredPrefix(code[prefix])))
    operand16 |= code[prefix++] == 0x66;
  if (prefix == available || prefix == kMaxLength) return t;
  const uint8_t* op = code + prefix;
  uint32_t left = available - prefix;
  int wide = operand16 ? 2 : 4;
  auto done = [&](TrapKind kind, uint32_t length) {
    if (prefix + length > kMaxLength) return t;
    t.kind = kind, t.length = prefix + length;
    return t;
  };
  switch (op[0]) {
    case 0xCD:
      if (left < 2) return t;
      t.vector = op[1];
      return done(TrapKind::Interrupt, 2);
    case 0xE4: case 0xE5: case 0xE6: case 0xE7:
      if (left < 2) return t;
      t.port = op[1], t.size = (op[0] & 1) ? wide : 1;
      return done(op[0] & 2 ? TrapKind::PortOut : TrapKind::PortIn, 2);
    case 0xEC: case 0xED: case 0xEE: case 0xEF:
      t.port = edx & 0xFFFF, t.size = (op[0] & 1) ? wide : 1;
      return done(op[0] & 2 ? TrapKind::PortOut : TrapKind::PortIn, 1);
    case 0xFA: return done(TrapKind::Cli, 1);
    case 0xFB: return done(TrapKind::Sti, 1);
    case 0xF4: return done(TrapKind::Halt, 1);
    default: return t;
  }
}

Served serveTrap(const Trap& t, Engine& engine, EngineClient& client) {
  if (t.kind == TrapKind::Other) return Served::NotServed;
  engine.writeReg(Reg::Eip, engine.reg(Reg::Eip) + t.length);
  uint32_t mask = t.size == 4 ? ~0u : (1u << (t.size * 8)) - 1;  // the port's width of EAX
  switch (t.kind) {
    case TrapKind::Interrupt: client.onInterrupt(t.vector); return Served::Done;
    case TrapKind::PortIn: {
      uint32_t v = client.onPortIn(t.port, t.size);
      engine.writeReg(Reg::Eax, (engine.reg(Reg::Eax) & ~mask) | (v & mask));
      return Served::Done;
    }
    case TrapKind::PortOut: client.onPortOut(t.port, t.size, engine.reg(Reg::Eax) & mask); return Served::Done;
    case TrapKind::Cli: return Served::Cli;
    case TrapKind::Sti: return Served::Sti;
    case TrapKind::Halt: return Served::Halt;
    case TrapKind::Other: break;
  }
  return Served::NotServed;
}

bool decodeStringIo(const uint8_t* code, uint32_t available, StringIo& out) {
  StringIo s;
  bool wide16 = false;
  uint32_t i = 0;
  for (; i < available && i < 4; i++) {  // each prefix at most once
    uint8_t b = code[i];
    if (b == 0xF3 && !s.rep) s.rep = true;
    else if (b == 0x66 && !wide16) wide16 = true;
    else if ((b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65) && !s.segment) s.segment = b;
    else break;
  }
  if (!code || i >= available || code[i] < 0x6C || code[i] > 0x6F) return false;
  s.in = code[i] < 0x6E;
  s.size = (code[i] & 1) ? (wide16 ? 2 : 4) : 1;
  s.length = i + 1;
  out = s;
  return true;
}

}  // namespace dosvm::traps
