// Tracing by channel, off by default: DOSVM_TRACE=int,port,dos,mem (or all)
// writes one line per event of the chosen channels to stderr.
#pragma once

namespace dosvm {

enum TraceChannel : unsigned { kTraceInt = 1, kTracePort = 2, kTraceDos = 4, kTraceMem = 8 };

extern unsigned traceMask;  // set once at start-up from DOSVM_TRACE

// Reads DOSVM_TRACE; answers false (and names the bad word) for an unknown channel.
bool traceConfigure(const char* channels);

void traceLine(TraceChannel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace dosvm

#define DOSVM_TRACE(channel, ...)                                            \
  do {                                                                       \
    if (::dosvm::traceMask & (channel)) ::dosvm::traceLine((channel), __VA_ARGS__); \
  } while (0)
