// Statements whose handlers are not written yet. Each reports clearly that
// the compiler cannot translate it, instead of writing wrong code; a handler
// that gets written moves out of this file into its own.
#include "frontend/diagnostics.h"
#include "statements/handlers.h"

namespace {
[[noreturn]] void NotYet(const char* what) {
  InternalError(std::string("this compiler cannot translate ") + what + " statements yet");
}
}  // namespace


