// The timer interrupt, delivered between translation blocks.
#include "timer.h"

#include "machine.h"
#include "services.h"
#include "trace.h"

namespace dosvm {

namespace {

constexpr uint8_t kTimerVector = 0x08, kUserTickVector = 0x1C;

// The vector a tick enters: the program's timer handler, else its user tick handler.
const FarPointer* tickHandler(Machine& m) {
  if (m.programVector[kTimerVector]) return &m.pmVectors[kTimerVector];
  if (m.programVector[kUserTickVector]) return &m.pmVectors[kUserTickVector];
  return nullptr;
}

uint32_t readReg(Machine& m, int id, const char* what) {
  uint32_t v = 0;
  ucCheck(uc_reg_read(m.uc, id, &v), what);
  return v;
}

void writeReg(Machine& m, int id, uint32_t v, const char* what) { ucCheck(uc_reg_write(m.uc, id, &v), what); }

// INT 08h: the built-in timer handler, reached when the program's handler
// chains to it: runs the user tick handler when there is one.
void timerTick(Machine& m) {
  if (m.programVector[kUserTickVector]) m.reflectTo(m.pmVectors[kUserTickVector]);
}

std::vector<ServiceEntry> timerTable() {
  std::vector<ServiceEntry> t;
  for (uint16_t ah = 0; ah < 256; ah++) t.push_back({ah, timerTick, "timer tick"});
  return t;
}

}  // namespace

const std::vector<ServiceEntry> kTimerServices = timerTable();

void timerPoll(Machine& m) {
  TimerDevice& t = m.timer;
  uint32_t now = biosTicks(m);
  if (now == t.lastTick || !m.virtualInterrupts || !tickHandler(m)) {
    if (!tickHandler(m)) t.lastTick = now;  // no handler: nothing is owed
    return;
  }
  t.pending = true;
  ucCheck(uc_emu_stop(m.uc), "stop the engine for a timer tick");
}

uint64_t timerEnter(Machine& m, uint64_t eip) {
  TimerDevice& t = m.timer;
  const FarPointer* handler = tickHandler(m);
  if (!t.pending || !handler) return eip;
  t.pending = false;
  uint32_t eflags = readReg(m, UC_X86_REG_EFLAGS, "read EFLAGS");
  if (!(eflags & kFlagInterrupt)) return eip;  // the next check tries again
  uint32_t esp = readReg(m, UC_X86_REG_ESP, "read ESP") - 12;
  uint16_t cs = uint16_t(readReg(m, UC_X86_REG_CS, "read CS"));
  uint16_t ss = uint16_t(readReg(m, UC_X86_REG_SS, "read SS"));
  uint32_t frame = m.linear(ss, esp);
  if (!m.inRam(frame, 12)) {
    m.stopWith(StopKind::Fault, kExitFault, "stack outside memory at a timer interrupt, at " + m.describeAddress(uint32_t(eip)));
    return eip;
  }
  m.write32(frame, uint32_t(eip));
  m.write32(frame + 4, cs);
  m.write32(frame + 8, eflags);
  writeReg(m, UC_X86_REG_ESP, esp, "write ESP");
  writeReg(m, UC_X86_REG_EFLAGS, eflags & ~(kFlagInterrupt | 0x100u), "write EFLAGS");
  if (handler->selector != cs) writeReg(m, UC_X86_REG_CS, handler->selector, "write CS");
  t.lastTick = biosTicks(m);
  t.delivered++;
  DOSVM_TRACE(kTraceInt, "timer tick %u -> %04X:%08X", t.lastTick, handler->selector, handler->offset);
  return handler->offset;
}

}  // namespace dosvm
