// INT 31h, the DPMI host: version, interrupt vectors, exception handlers and
// the functions a flat program calls but that need no work here.
#include "services.h"

namespace dosvm {

namespace {

constexpr uint16_t kErrInvalidValue = 0x8021, kErrInvalidSelector = 0x8022;
// DPMI 0300h calls served one inside another (a structure may ask for INT
// 31h AX=0300h again); a deeper one is refused.
constexpr int kMaxSimulateDepth = 4;

// INT 31h AX=0400h: get version (AH.AL 0.90, BX flags: 32-bit host; CL 486)
void getVersion(Machine& m) {
  m.r.setAx(0x005A);
  m.r.setBx(0x0005);
  m.r.setCl(4);
  m.r.setDx(0x0870);  // master and slave PIC bases
  m.succeed();
}

// INT 31h AX=0200h: get real-mode interrupt vector (BL; CX:DX)
void getRealVector(Machine& m) {
  uint32_t v = m.rmVectors[m.r.bl()];
  m.r.setCx(uint16_t(v >> 16));
  m.r.setDx(uint16_t(v));
  m.succeed();
}

// INT 31h AX=0201h: set real-mode interrupt vector (BL, CX:DX)
void setRealVector(Machine& m) {
  m.rmVectors[m.r.bl()] = uint32_t(m.r.cx()) << 16 | m.r.dx();
  m.succeed();
}

// INT 31h AX=0202h: get exception handler (BL; CX:EDX)
void getExceptionHandler(Machine& m) {
  if (m.r.bl() >= 32) return m.failWith(kErrInvalidValue);
  m.r.setCx(m.exceptionHandlers[m.r.bl()].selector);
  m.r.edx = m.exceptionHandlers[m.r.bl()].offset;
  m.succeed();
}

// INT 31h AX=0203h: set exception handler (BL, CX:EDX). Kept and given back;
// a fault still ends the run with its message.
void setExceptionHandler(Machine& m) {
  if (m.r.bl() >= 32) return m.failWith(kErrInvalidValue);
  m.exceptionHandlers[m.r.bl()] = {m.r.cx(), m.r.edx};
  m.succeed();
}

// INT 31h AX=0204h: get protected-mode interrupt vector (BL; CX:EDX)
void getVector(Machine& m) {
  m.r.setCx(m.pmVectors[m.r.bl()].selector);
  m.r.edx = m.pmVectors[m.r.bl()].offset;
  m.succeed();
}

// INT 31h AX=0205h: set protected-mode interrupt vector (BL, CX:EDX). A
// software INT then runs the handler; setting the built-in handler back (as
// 0204h gave it) undoes it. CX must be a code selector (else 8022h).
void setVector(Machine& m) {
  uint8_t n = m.r.bl();
  if (!m.codeSelector(m.r.cx())) return m.failWith(kErrInvalidSelector);
  m.pmVectors[n] = {m.r.cx(), m.r.edx};
  m.programVector[n] = !Machine::isBuiltIn(n, m.pmVectors[n]);
  m.succeed();
}

// Points a selector at a real-mode segment (base segment * 16, 64 KiB).
void setRealSegment(Machine& m, uint16_t sel, uint16_t segment) {
  m.setDescriptor(sel, uint32_t(segment) << 4, 0xFFFF, 0x92, 0x0);
}

// INT 31h AX=0300h: simulate real-mode interrupt (BL interrupt, ES:EDI the
// 50-byte register structure). The built-in service runs with the
// structure's 16-bit registers and its DS and ES as real-mode segments; the
// results go back into the structure. Nested calls are refused (AX=8021h)
// beyond kMaxSimulateDepth.
void simulateRealInterrupt(Machine& m) {
  uint32_t p = m.linear(m.r.es, m.r.edi);
  if (!m.writable(p, 0x32)) return m.badPointer(p, 0x32);
  if (m.simulateDepth >= kMaxSimulateDepth) return m.failWith(kErrInvalidValue);
  const Regs caller = m.r;
  const uint8_t savedInt = m.intNo;
  Regs& r = m.r;
  r = Regs{};
  r.edi = m.read16(p + 0x00), r.esi = m.read16(p + 0x04), r.ebp = m.read16(p + 0x08);
  r.ebx = m.read16(p + 0x10), r.edx = m.read16(p + 0x14), r.ecx = m.read16(p + 0x18);
  r.eax = m.read16(p + 0x1C), r.eflags = m.read16(p + 0x20);
  setRealSegment(m, kRealEsSel, m.read16(p + 0x22));
  setRealSegment(m, kRealDsSel, m.read16(p + 0x24));
  r.es = m.sel(kRealEsSel), r.ds = m.sel(kRealDsSel), r.ss = caller.ss, r.cs = caller.cs, r.esp = caller.esp;
  r.eip = caller.eip;
  m.intNo = caller.bl();
  m.simulateDepth++;
  serveBuiltIn(m);
  m.simulateDepth--;
  const Regs done = m.r;
  m.r = caller;
  m.intNo = savedInt;
  m.write32(p + 0x00, done.edi), m.write32(p + 0x04, done.esi), m.write32(p + 0x08, done.ebp);
  m.write32(p + 0x10, done.ebx), m.write32(p + 0x14, done.edx), m.write32(p + 0x18, done.ecx);
  m.write32(p + 0x1C, done.eax), m.write16(p + 0x20, uint16_t(done.eflags));
  m.succeed();
}

// INT 31h AX=0900h/0901h/0902h: virtual interrupt state (AL: the state before)
void disableInterrupts(Machine& m) {
  m.r.setAl(m.virtualInterrupts);
  m.virtualInterrupts = false;
  m.succeed();
}

void enableInterrupts(Machine& m) {
  m.r.setAl(m.virtualInterrupts);
  m.virtualInterrupts = true;
  m.succeed();
}

void interruptState(Machine& m) {
  m.r.setAl(m.virtualInterrupts);
  m.succeed();
}

// INT 31h AX=0800h: map physical address (BX:CX address, SI:DI size; BX:CX
// linear): memory is mapped one to one.
void mapPhysical(Machine& m) { m.succeed(); }

// INT 31h AX=0600h/0601h/0702h/0703h, 0E01h: locking, paging and the
// coprocessor: nothing to do.
void accepted(Machine& m) { m.succeed(); }

// INT 31h AX=0E00h: coprocessor status (AX: 387 present and enabled)
void coprocessorStatus(Machine& m) {
  m.r.setAx(0x0045);
  m.succeed();
}

}  // namespace

const std::vector<ServiceEntry> kDpmiServices = {
    {0x0400, getVersion, "get version"},
    {0x0300, simulateRealInterrupt, "simulate real-mode interrupt"},
    {0x0200, getRealVector, "get real-mode interrupt vector"},
    {0x0201, setRealVector, "set real-mode interrupt vector"},
    {0x0202, getExceptionHandler, "get exception handler"},
    {0x0203, setExceptionHandler, "set exception handler"},
    {0x0204, getVector, "get protected-mode interrupt vector"},
    {0x0205, setVector, "set protected-mode interrupt vector"},
    {0x0900, disableInterrupts, "disable virtual interrupts"},
    {0x0901, enableInterrupts, "enable virtual interrupts"},
    {0x0902, interruptState, "get virtual interrupt state"},
    {0x0800, mapPhysical, "map physical address"},
    {0x0600, accepted, "lock linear region"},
    {0x0601, accepted, "unlock linear region"},
    {0x0702, accepted, "mark page as demand paging candidate"},
    {0x0703, accepted, "discard page contents"},
    {0x0E00, coprocessorStatus, "get coprocessor status"},
    {0x0E01, accepted, "set coprocessor emulation"},
};

}  // namespace dosvm
