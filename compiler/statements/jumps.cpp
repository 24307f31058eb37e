// GOTO, GOSUB and END. Jumps to source labels are left as placeholder lines
// naming the label; the output pass turns them into jumps once every label
// is known.
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/handlers.h"

// GOTO label
void CompileGoto(int, int) {
  std::string label = ReadWord();
  if (label == "eof") ReportError(1);
  EmitCode("GOTO " + label);
}

// GOSUB label
void CompileGosub(int, int) {
  std::string label = ReadWord();
  if (label == "eof") ReportError(1);
  EmitCode("GOSUB " + label);
}

// END | END SUB | END IF | END anything-else (nothing)
void CompileEnd(int, int) {
  std::string word = Lower(ReadWord());
  if (word == "eof") {
    EmitCode("XOR AX, AX");
    EmitCode("CALL NEAR EndProgram");
  } else if (word == "sub") {
    EmitCode("RET");
    g.AfterEndSub = true;
  } else if (word == "if") {
    CompileEndIf(false);
  }
}
