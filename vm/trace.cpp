/*
 * Turns a comma-separated list of channel names into the bits of traceMask and writes tagged trace
 * lines to stderr. One table serves both ways, from name to bit and from bit to name. The
 * DOSVM_TRACE macro tests the mask before it calls traceLine(), which does not test it again.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal_text.h"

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
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string word = all.substr(start, end - start);
    // Empty words are skipped: "int,,dos" selects int and dos.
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
  for (const ChannelName& c : kChannels)
    if (c.bit == channel) name = c.name;
  // The line may hold the program's names and text: escaped (terminal_text.h).
  va_list ap, again;
  va_start(ap, format);
  // The first vsnprintf() only measures and uses up ap, so the second, which writes the text,
  // needs its own copy.
  va_copy(again, ap);
  int size = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string text(size > 0 ? size_t(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  std::fprintf(stderr, "[%s] %s\n", name, escapeGuestText(text).c_str());
}

}  // namespace dosvm
