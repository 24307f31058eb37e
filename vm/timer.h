// The built-in timer handler (INT 08h): the machine raises the timer
// interrupt 18.2 times a second for a program that hooks vector 8 or 1Ch
// (machine.cpp); a program's vector 8 handler that chains to the previous
// handler reaches this one, which then runs the program's user tick
// handler (vector 1Ch), as the BIOS does.
#pragma once

#include <vector>

namespace dosvm {

struct ServiceEntry;

extern const std::vector<ServiceEntry> kTimerServices;

}  // namespace dosvm
