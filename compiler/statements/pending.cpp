// Statements whose handlers are not written yet. Each reports clearly that
// the compiler cannot translate it, instead of writing wrong code; a handler
// that gets written moves out of this file into its own.
#include "frontend/diagnostics.h"
#include "statements/handlers.h"

namespace {
// The attribute lets stubs with a return type end here without a return statement. It also binds
// InternalError: should that call ever come back, the behaviour is undefined.
[[noreturn]] void NotYet(const char* what) {
  // The caller's words land in the middle: "OUT" gives "this compiler cannot translate OUT
  // statements yet".
  InternalError(std::string("this compiler cannot translate ") + what + " statements yet");
}
}  // namespace

void CompileSetString(int, int) { NotYet("SETSTRING"); }
void CompileDim(int, int) { NotYet("DIM"); }
void CompileRedim(int, int) { NotYet("REDIM"); }
void CompileConst(int, int) { NotYet("CONST"); }
void CompileOut(int, int) { NotYet("OUT"); }
void CompilePoke(int, int) { NotYet("POKE"); }
void CompileMemCopy(int, int) { NotYet("MEMCOPY"); }
void CompileMemFill(int, int) { NotYet("MEMFILL"); }
void CompileSetVect(int, int) { NotYet("SETVECT"); }
void CompileRandomize(int, int) { NotYet("RANDOMIZE"); }
void CompileWaitKey(int, int) { NotYet("WAITKEY"); }
void CompileOpen(int, int) { NotYet("OPEN"); }
void CompileClose(int, int) { NotYet("CLOSE"); }
void CompileGetPut(int, int) { NotYet("GET and PUT"); }
// KILL, MKDIR, CHDIR and KILLDIR share this handler and differ only in the command number, which
// is dropped here, so the message names the group.
void CompileFileCommand(int, int) { NotYet("file and directory"); }
void CompileShell(int, int) { NotYet("SHELL"); }
void CompileExit(int, int) { NotYet("EXIT"); }
void CompileDo(int, int) { NotYet("DO"); }
void CompileLoop(int, int) { NotYet("LOOP"); }
void CompileFor(int, int) { NotYet("FOR"); }
void CompileNext(int, int) { NotYet("NEXT"); }
void CompileIf(int, int) { NotYet("IF"); }
void CompileElse(int, int) { NotYet("ELSE"); }
// No table values arrive here, because CompileEnd calls it directly once it has read IF after END.
void CompileEndIf() { NotYet("END IF"); }
void CompilePset(int, int) { NotYet("PSET"); }
void CompileScreen(int, int) { NotYet("SCREEN"); }
void CompileSetCol(int, int) { NotYet("SETCOL"); }
void CompileLine(int, int) { NotYet("LINE"); }
void CompileBox(int, int) { NotYet("BOX"); }
void CompileStraightLine(int, int) { NotYet("HLINE and VLINE"); }
void CompileSetClip(int, int) { NotYet("SETCLIP"); }
void CompileSetVoffs(int, int) { NotYet("SETVOFFS"); }
void CompileVGet(int, int) { NotYet("VGET"); }
// Also stands for VSPUT, which differs only in the value passed.
void CompileVPut(int, int) { NotYet("VPUT"); }
void CompileSetTransColor(int, int) { NotYet("SETTRANSCOLOR"); }
void CompilePrint(int, int) { NotYet("PRINT"); }
void CompileCls(int, int) { NotYet("CLS"); }
void CompileColor(int, int) { NotYet("COLOR"); }
void CompileLocate(int, int) { NotYet("LOCATE"); }
void CompileAssignment(std::string) { NotYet("assignment and SUB call"); }

// The expression compilers, until they are written.
#include "expr/assign.h"
#include "expr/numeric.h"
#include "expr/strings.h"

void CompileNumeric(std::string_view, int) { NotYet("numeric expression"); }
// IF, DO and PRINT ask for the kind before they choose between numeric code, kind 5, and string
// code.
int ExpressionKind(std::string_view) { NotYet("expression"); }
void CompileString(std::string_view, int) { NotYet("string expression"); }
TempSlot StringAddress() { NotYet("string expression"); }
TempSlot StringAddressOf(std::string_view) { NotYet("string expression"); }
// Statement handlers take the slot before compiling the string, so this stub is reached ahead of
// CompileString.
void TakeTempSlot() { NotYet("string expression"); }
// A slot to release comes from StringAddress or StringAddressOf, and neither returns here, so
// callers stop before reaching this.
void ReleaseTemp(TempSlot) { NotYet("string expression"); }
void CompileStatementText(std::string_view) { NotYet("assignment"); }
