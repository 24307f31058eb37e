/*
 * Turns a comma-separated channel list into the bits of traceMask, which the DOSVM_TRACE macro
 * tests before it calls traceLine. traceLine does not check the mask itself. One table serves both
 * directions, word to bit and bit to line prefix.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace dosvm {

unsigned traceMask = 0;

namespace {
struct ChannelName {
  const char* name;
  unsigned bit;
};
constexpr ChannelName kChannels[] = {{"int", kTraceInt}, {"port", kTracePort}, {"dos", kTraceDos},
                                     {"mem", kTraceMem}, {"all", ~0u}};
}  // namespace

bool traceConfigure(const char* channels) {
  traceMask = 0;
  if (!channels) return true;
  std::string all(channels);
  size_t start = 0;
  // With "int," the last pass starts at 4, the length, and finds an empty word, which is skipped;
  // with "int" start becomes 4, past the length 3, and the loop ends.
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string word = all.substr(start, end - start);
    if (!word.empty()) {
      bool known = false;
      for (const ChannelName& c : kChannels)
        if (word == c.name) traceMask |= c.bit, known = true;
      if (!known) {
        std::fprintf(stderr, "dosvm: unknown trace channel \"%s\" in DOSVM_TRACE (int, port, dos, mem, all)\n",
                     word.c_str());
        return false;
      }
    }
    start = end + 1;
  }
  return true;
}

void traceLine(TraceChannel channel, const char* format, ...) {
  const char* name = "?";
  // Equality, not a bit test: a combination such as kTraceInt | kTracePort matches no row and
  // prints "?".
  for (const ChannelName& c : kChannels)
    if (c.bit == channel) name = c.name;
  std::fprintf(stderr, "[%s] ", name);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  std::fputc('\n', stderr);
}

}  // namespace dosvm
