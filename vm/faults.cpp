// Processor exceptions: each ends the run with a message that names the
// nearest label of the program.
#include <cstdio>

#include "services.h"

namespace dosvm {

namespace {

// Unlisted vectors, such as 2 or 9, take the default text, so the result is never null and
// reportFault can build a std::string from it.
const char* exceptionName(uint32_t n) {
  switch (n) {
    case 0: return "divide error";
    case 1: return "debug trap";
    case 3: return "breakpoint (INT 3)";
    case 4: return "overflow (INTO)";
    case 5: return "bound range exceeded";
    case 6: return "invalid opcode";
    case 7: return "no coprocessor";
    case 8: return "double fault";
    case 10: return "invalid TSS";
    case 11: return "segment not present";
    case 12: return "stack fault";
    case 13: return "general protection fault";
    case 14: return "bad memory access";
    case 16: return "floating-point error";
    case 17: return "alignment check";
    case 19: return "SIMD floating-point exception";
    default: return "processor exception";
  }
}

}  // namespace

// Picks the wording by vector, and for vector 14 by the faulting address as well, then ends the
// run through stopWith.
void reportFault(Machine& m, uint32_t intno) {
  // Holds only the fixed phrases with one number; the label and program path are joined as
  // strings, so their length does not matter here.
  char text[96];
  // Kept for debuggerRunEnded, which turns it into the signal gdb is shown.
  m.faultException = int(intno);
  // Traps (INT 3, INTO) report the instruction after; name the one before.
  uint32_t at = (intno == 3 || intno == 4) ? m.r.eip - 1 : m.r.eip;
  std::string where = m.describeAddress(at);
  std::string what = exceptionName(intno);
  if (intno == 14) {
    // On a page fault the processor leaves the faulting linear address in CR2; for other vectors
    // it would be stale.
    uint32_t cr2 = m.engine->reg(Reg::Cr2);
    // One 4 KiB page: kStackGuard + 0xFFF still counts, kStackGuard + 0x1000 does not.
    if (cr2 >= kStackGuard && cr2 < kStackGuard + 0x1000) {
      what = "stack overflow";
    } else if (cr2 >= kGdtBase && cr2 < kPspBase) {
      std::snprintf(text, sizeof text, "write to the machine's own tables (0x%08X)", cr2);
      what = text;
    } else if (cr2 == m.r.eip) {
      // The fetch itself failed, so EIP is the bad target and no label near it would help; the
      // message goes out without one.
      std::snprintf(text, sizeof text, "jump to an address outside memory (0x%08X)", cr2);
      m.stopWith(StopKind::Fault, kExitFault, text);
      return;
    } else {
      std::snprintf(text, sizeof text, "bad memory access to 0x%08X", cr2);
      what = text;
    }
  } else if (intno > 31) {
    // Vectors above 31 lie outside the range x86 reserves for exceptions, so the number is shown:
    // 33 gives "exception 33".
    std::snprintf(text, sizeof text, "exception %u", intno);
    what = text;
  }
  m.stopWith(StopKind::Fault, kExitFault, what + " at " + where + " in " + m.dosProgramPath);
}

}  // namespace dosvm
