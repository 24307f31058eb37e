// INT 08h, the built-in timer handler.
#include "timer.h"

#include "machine.h"
#include "services.h"

namespace dosvm {

namespace {

constexpr uint8_t kUserTickVector = 0x1C;

// INT 08h: timer tick (reached from the built-in vector stub): the user tick follows
void timerTick(Machine& m) {
  if (m.programVector[kUserTickVector]) m.reflectTo(m.pmVectors[kUserTickVector], "INT 1Ch");
}

std::vector<ServiceEntry> timerTable() {
  std::vector<ServiceEntry> t;
  for (uint16_t ah = 0; ah < 256; ah++) t.push_back({ah, timerTick, "timer tick"});
  return t;
}

}  // namespace

const std::vector<ServiceEntry> kTimerServices = timerTable();

}  // namespace dosvm
