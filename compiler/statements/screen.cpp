// The screen, graphics and text statements. Most evaluate their arguments
// into registers and call a routine of the run-time library; the order of
// evaluation and the register of each argument are fixed per statement.
#include <string>
#include <vector>

#include "expr/numeric.h"
#include "expr/strings.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/handlers.h"
#include "statements/statements.h"

namespace {
// The statement's arguments a1 ... an (index 0 unused); missing ones read "eof".
std::vector<std::string> ReadArguments(int count) {
  std::vector<std::string> a(count + 1);
  for (int i = 1; i <= count; ++i) a[i] = ReadArgument(0);
  return a;
}

void Compile(const std::string& text) { CompileNumeric(text, 4); }
void CompileAddress(const std::string& text) { CompileNumeric("VARPTR(" + text + ")", 4); }
void Push() { EmitPush("EAX"); }

// Compiles the arguments in the order given (a negative number is an
// argument whose address is passed), pushing each but the last, whose value
// stays in EAX; then pops the pushed values into the registers named, the
// last pushed first, and calls the routine.
void PassAndCall(const std::vector<std::string>& a, std::initializer_list<int> order,
                 std::initializer_list<const char*> pops, const char* call) {
  size_t i = 0;
  for (int n : order) {
    if (n < 0)
      CompileAddress(a[-n]);
    else
      Compile(a[n]);
    if (++i < order.size()) Push();
  }
  for (const char* reg : pops) EmitPop(reg);
  EmitCode(call);
}
}  // namespace

// SCREEN mode
void CompileScreen(int, int) {
  auto a = ReadArguments(1);
  Compile(a[1]);
  EmitCode("CALL NEAR Screen");
}

// PSET x, y, colour
void CompilePset(int, int) {
  PassAndCall(ReadArguments(3), {3, 2, 1}, {"EBX", "ECX"}, "CALL NEAR Pset");
}

// LINE x1, y1, x2, y2, colour | LINE INPUT channel, variable
void CompileLine(int, int) {
  {
    int before = g.LinePos;
    if (Lower(ReadWord()) == "input") {
      CompileLineInput();
      return;
    }
    g.LinePos = before;
  }
  auto a = ReadArguments(5);
  Compile(a[5]);
  EmitCode("MOV EDI, EAX");
  PassAndCall(a, {4, 3, 2, 1}, {"EBX", "ECX", "EDX"}, "CALL NEAR line");
}

// FILLBOX (filled 1) and BOX (filled 2): x1, y1, x2, y2, colour
void CompileBox(int filled, int) {
  PassAndCall(ReadArguments(5), {4, 2, 5, 3, 1}, {"EBX", "ECX", "EDX", "EDI"},
              filled == 1 ? "CALL NEAR Fillbox" : "CALL NEAR Box");
}

// HLINE (vertical 1) and VLINE (vertical 2): four arguments
void CompileStraightLine(int vertical, int) {
  PassAndCall(ReadArguments(4), {4, 3, 2, 1}, {"EBX", "EDX", "ECX"},
              vertical == 1 ? "CALL NEAR Hline" : "CALL NEAR Vline");
}

// SETCOL four arguments
void CompileSetCol(int, int) {
  PassAndCall(ReadArguments(4), {4, 3, 2, 1}, {"EBX", "ECX", "EDX"}, "CALL NEAR SetCol");
}

// VGET x1, y1, x2, y2, buffer (the buffer's address is passed)
void CompileVGet(int, int) {
  PassAndCall(ReadArguments(5), {-5, 4, 3, 2, 1}, {"EBX", "ECX", "EDX", "EDI"}, "CALL NEAR VGet");
}

// VPUT (transparent 1) and VSPUT (transparent 2): x, y, buffer
void CompileVPut(int transparent, int) {
  PassAndCall(ReadArguments(3), {-3, 2, 1}, {"EBX", "ESI"},
              transparent == 1 ? "CALL NEAR VPut" : "CALL NEAR VSPut");
}

// SETCLIP x1, y1, x2, y2
void CompileSetClip(int, int) {
  auto a = ReadArguments(4);
  const char* const cells[] = {nullptr, "ClipX1", "ClipY1", "ClipX2", "ClipY2"};
  for (int i = 1; i <= 4; ++i) {
    Compile(a[i]);
    EmitCode(std::string("MOV [") + cells[i] + "], eax");
  }
}

// SETVOFFS address
void CompileSetVoffs(int, int) {
  auto a = ReadArguments(1);
  Compile(a[1]);
  EmitCode("MOV [vaddress], eax");
}

// SETTRANSCOLOR colour
void CompileSetTransColor(int, int) {
  auto a = ReadArguments(1);
  Compile(a[1]);
  EmitCode("MOV [transcolor], ax");
}

// CLS
void CompileCls(int, int) { EmitCode("CALL NEAR Cls"); }

// LOCATE row, column (both from 1)
void CompileLocate(int, int) {
  std::string row = ReadArgument(0);
  CompileNumeric(row, 2);
  EmitCode("DEC AX");
  EmitCode("MOV WORD [texty], AX");
  std::string column = ReadArgument(0);
  CompileNumeric(column, 2);
  EmitCode("DEC AX");
  EmitCode("MOV WORD [textx], AX");
}

// COLOR foreground [, background]
void CompileColor(int, int) {
  std::string foreground = ReadArgument(0);
  if (foreground == "eof") ReportError(1);
  Compile(foreground);
  std::string background = ReadArgument(0);
  EmitCode("MOV [spush], ax");
  if (background != "eof") {
    Compile(background);
  } else {
    EmitCode("MOV AL, [screencolor]");
    EmitCode("SHR AL, 4");
    EmitCode("AND AL, 15 ");
  }
  EmitCode("MOV bx, [spush]");
  EmitCode("SHL al, 4");
  EmitCode("ADD al, bl");
  EmitCode("MOV [screencolor], al");
}

// True when nothing but blanks or a comment is left on the line.
bool NothingLeft() {
  PosScope keep;
  return ReadWord() == "eof";
}

// PRINT text | PRINT channel, text
// A number alone (PRINT x) is error 10: PRINT prints a string, and a number
// before a comma is a channel. A second text after the first is error 1.
void CompilePrint(int, int) {
  int before = g.LinePos;
  std::string first = ReadArgument(0);
  TempSlot slot;
  if (first != "eof" && ExpressionKind(first) == 5) {
    if (NothingLeft()) {
      const bool comma = g.LinePos >= 1 && g.LinePos <= g.LineEnd && g.SourceLine[g.LinePos - 1] == ',';
      Compile(first);  // an undeclared name is error 6 first, as everywhere
      ReportError(comma ? 1 : 10);
    }
    slot = StringAddress();
    EmitPush("EAX");
    Compile(first);
    EmitPop("EBX");
    EmitCode("CALL NEAR Fileprint");
  } else {
    g.LinePos = before;
    slot = StringAddress();
    EmitCode("CALL NEAR Print");
  }
  if (!NothingLeft()) ReportError(1);
  ReleaseTemp(slot);
}
