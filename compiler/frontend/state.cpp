#include "frontend/state.h"

#include "frontend/passes.h"
#include "host/console.h"

CompilerState g;

void ResetState() { g = CompilerState{}; }

namespace {
const char* const kSpinner[8] = {"|", "/", "-", "\\", "|", "\\", "-", "/"};
}  // namespace

// The spinner at row 4, column 15 is an animation of the terminal; on a plain
// output it would only fill the log of the caller, so it is left out there.
void ShowProgress() {
  if (!host::ConsoleIsTerminal()) return;
  host::Locate(4, 15);
  host::Write(kSpinner[g.SpinnerPhase]);
  g.SpinnerPhase = (g.SpinnerPhase + 1) % 8;
}
