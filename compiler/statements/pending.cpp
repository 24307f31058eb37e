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

void CompileSetString(int, int) { NotYet("SETSTRING"); }
void CompileDim(int, int) { NotYet("DIM"); }
void CompileRedim(int, int) { NotYet("REDIM"); }
void CompileConst(int, int) { NotYet("CONST"); }
void CompileAssignment(std::string) { NotYet("assignment and SUB call"); }

// The expression compilers, until they are written.
#include "expr/assign.h"
#include "expr/numeric.h"
#include "expr/strings.h"

void CompileNumeric(std::string_view, int) { NotYet("numeric expression"); }
int ExpressionKind(std::string_view) { NotYet("expression"); }
void CompileString(std::string_view, int) { NotYet("string expression"); }
TempSlot StringAddress() { NotYet("string expression"); }
TempSlot StringAddressOf(std::string_view) { NotYet("string expression"); }
void TakeTempSlot() { NotYet("string expression"); }
void ReleaseTemp(TempSlot) { NotYet("string expression"); }
void CompileStatementText(std::string_view) { NotYet("assignment"); }
