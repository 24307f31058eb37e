// The hardware timer interrupt: a handler the program installs for vector
// 8 (the timer) or 1Ch (the user tick) runs about 18.2 times a second, on
// every tick of the BIOS count at 0x46C.
//
// The engine cannot raise an interrupt by itself, so the tick is built by
// hand: the periodic check stops the engine when a tick is due, and the run
// loop then enters the handler as the processor would (EFLAGS, CS and EIP
// pushed for IRETD, interrupts off) and starts the engine again there.
#pragma once

#include <cstdint>
#include <vector>

namespace dosvm {

class Machine;
struct ServiceEntry;

struct TimerDevice {
  uint32_t lastTick = 0;   // the BIOS tick whose interrupt was delivered last
  bool pending = false;    // the engine was stopped for a tick
  uint64_t delivered = 0;  // interrupts entered so far
};

// From the periodic check: stops the engine when a tick is due and a handler waits for it.
void timerPoll(Machine& m);
// From the run loop before the engine starts at `eip`: when a tick is
// pending and interrupts are on, enters the handler and answers its address.
uint64_t timerEnter(Machine& m, uint64_t eip);

// INT 08h as the built-in handler serves it: the user tick 1Ch follows.
extern const std::vector<ServiceEntry> kTimerServices;

}  // namespace dosvm
