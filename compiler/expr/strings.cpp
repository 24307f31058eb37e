// String expressions: operands joined by "+", built into the destination
// string whose address the generated code holds in EAX (and in [spush]
// while the expression is built). Temporary strings are the 1024-byte slots
// at [StringOffset], counted at run time by [curtmp].
#include "expr/strings.h"

#include <string>

#include "data/objects.h"
#include "expr/numeric.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"

namespace {
std::string Num(int n) { return std::to_string(n); }

// EAX = the address of element (index) of string array n.
void ElementAddress(int n, const std::string& index) {
  CompileNumeric(index, 4);
  EmitCode("MOV EBX, [StringMax" + Num(n) + "]");
  EmitCode("MUL EBX");
  EmitCode("ADD EAX, [StringOffset" + Num(n) + "]");
}

// The string object that a single word names, or -1 when it names no object;
// a declared object that is no string is error 10.
int StringObject(const std::string& word) {
  ObjectRef obj = LookupObject(std::string_view(word));
  if (obj.kind == kNone) return -1;
  if (obj.kind != kString) ReportError(10);
  return obj.number;
}

// "text" -> the literal appended to the destination; false for an empty one
bool Literal(int start) {
  g.LinePos = start;
  std::string text = ReadQuoted();
  // A literal that reads "eof" is one only when its closing quote was consumed.
  bool closed = g.LinePos <= g.LineEnd && g.SourceLine[g.LinePos - 1] == '"';
  if (text == "eof" && !closed) ReportError(8);
  if (text.empty()) return false;
  DeclareLiteral(text);
  EmitCode("MOV EBX, Inmd" + Num(g.InmdCount - 1));
  EmitCode("MOV ECX," + NumText(static_cast<long long>(text.size())));
  EmitCode("CALL NEAR MoveInmd");
  EmitCode("MOV EAX, [spush]");
  return true;
}

// STRING$(n, c) appends n copies of the character c (a code, or the first
// character of a string)
void StringOf(const std::string& arguments) {
  LineScope line(arguments);
  std::string n = ReadArgument(0);
  std::string c = ReadArgument(0);
  CompileNumeric(n, 4);
  EmitPush("EAX");
  if (ExpressionKind(c) == 5) {
    CompileNumeric(c, 4);
    EmitCode("MOV EBX, EAX");
  } else {
    TempSlot slot = StringAddressOf(c);
    EmitCode("MOV BL, [EAX+4]");
    ReleaseTemp(slot);
  }
  EmitPop("ECX");
  EmitCode("MOV EAX, [spush]");
  EmitCode("CALL String$");
}

// MID$(s, p, l) appends l characters of s from position p
void Mid(const std::string& arguments) {
  LineScope line(arguments);
  std::string s = ReadArgument(0);
  std::string p = ReadArgument(0);
  std::string l = ReadArgument(0);
  if (s == "eof" || p == "eof" || l == "eof") ReportError(1);
  std::string w1, inner1, inner2;
  bool single;
  {
    LineScope source(s);
    w1 = ReadWord(inner1);
    single = ReadWord(inner2) == "eof";
  }
  EmitPush("WORD [spush]");
  CompileNumeric(p, 4);
  EmitPush("EAX");
  CompileNumeric(l, 4);
  EmitPush("EAX");
  int n = single ? StringObject(w1) : -1;
  if (n >= 0 && inner1.empty()) {
    EmitCode("MOV EAX, [StringOffset" + Num(n) + "]");
  } else if (n >= 0) {
    ElementAddress(n, inner1);
  } else {
    TakeTempSlot();
    EmitPush("EAX");
    CompileString(s, 2);
    EmitPop("EAX");
    EmitCode("DEC word [curtmp]");
  }
  EmitPop("ECX");
  EmitPop("EBX");
  EmitPop("WORD [spush]");
  EmitCode("MOV EDX, [spush]");
  EmitCode("CALL NEAR MID$");
}

// LCASE$(s) / UCASE$(s)
void ChangeCase(const std::string& argument, const char* call) {
  TempSlot slot = StringAddressOf(argument);
  EmitCode("MOV ebx, eax");
  EmitCode("MOV eax, [spush]");
  EmitCode(call);
  ReleaseTemp(slot);
}

// CHR$(x) / STR$(x)
void FromNumber(const std::string& argument, const char* call) {
  CompileNumeric(argument, 4);
  EmitCode("MOV EBX, EAX");
  EmitCode("MOV EAX, [spush]");
  EmitCode(call);
}

// The string functions; false for any other word.
bool StringFunction(const std::string& upper, const std::string& a) {
  if (upper == "GETEXEPATH$") EmitCode("CALL NEAR Getexepath");
  else if (upper == "COMMAND$") EmitCode("CALL NEAR Getcommandline");
  else if (upper == "INKEY$") EmitCode("CALL NEAR INKEY$");
  else if (upper == "CHR$") FromNumber(a, "CALL NEAR CHR$");
  else if (upper == "STR$") FromNumber(a, "CALL NEAR STR$");
  else if (upper == "LCASE$") ChangeCase(a, "CALL NEAR Lcase$");
  else if (upper == "UCASE$") ChangeCase(a, "CALL NEAR Ucase$");
  else if (upper == "STRING$") StringOf(a);
  else if (upper == "SPACE$") StringOf(a + ", 32");
  else if (upper == "MID$") Mid(a);
  else return false;
  return true;
}

// A string variable or an element of a string array appended.
void Variable(const std::string& word, const std::string& inner) {
  int n = StringObject(word);
  if (n < 0) ReportError(6);
  if (inner.empty()) {
    EmitCode("MOV EBX, [StringOffset" + Num(n) + "]");
  } else {
    CompileNumeric(inner, 4);
    EmitCode("MOV EBX, [StringMax" + Num(n) + "]");
    EmitCode("MUL EBX");
    EmitCode("MOV EBX, EAX");
    EmitCode("ADD EBX, [StringOffset" + Num(n) + "]");
    EmitCode("MOV EAX, [spush]");  // the index code used EAX: the destination again
  }
  EmitCode("CALL NEAR MoveString");
  EmitCode("MOV EAX, [spush]");
}

// string expression -> operand { + operand }, read from the current line
void CompileOperands(int mode) {
  if (g.StringNesting > 0) EmitPush("dword [spush]");
  ++g.StringNesting;
  if (mode == 2) {
    EmitCode("XOR EDX, EDX");
    EmitCode("MOV [EAX], EDX");
  }
  EmitCode("MOV [spush], EAX");
  enum { kStart, kOperand, kPlus } state = kStart;
  std::string inner;
  for (;;) {
    int start = g.LinePos;
    std::string w = ReadWord(inner);
    if (w == "+") {
      state = kPlus;
      continue;
    }
    if (w == "eof") break;
    if (state == kOperand) ReportError(18);
    if (w[0] == '"') {
      if (Literal(start)) state = kOperand;
      continue;
    }
    if (StringFunction(Upper(w), inner))
      EmitCode("MOV EAX, [spush]");
    else
      Variable(w, inner);
    state = kOperand;
  }
  if (--g.StringNesting > 0) EmitPop("dword [spush]");
}
}  // namespace

void CompileString(std::string_view text, int mode) {
  LineScope line{std::string(text)};
  CompileOperands(mode);
}

void CompileStringRest(int mode) {
  PosScope keep;
  CompileOperands(mode);
}

void TakeTempSlot() {
  EmitCode("XOR EBX, EBX");
  EmitCode("MOV BX, [curtmp]");
  EmitCode("MOV EAX, [StringOffset]");
  EmitCode("SHL EBX, 10");
  EmitCode("INC word [curtmp]");
  EmitCode("ADD EAX, EBX");
}

// argument -> EAX = the address of a string holding its value
TempSlot StringAddress() {
  int p = g.LinePos;
  std::string inner1, inner2;
  std::string w1 = ReadWord(inner1);
  bool single = ReadWord(inner2) == "eof";
  g.LinePos = p;
  std::string t = ReadArgument(0);
  int n = single ? StringObject(w1) : -1;
  if (n >= 0) {
    if (inner1.empty())
      EmitCode("MOV EAX, [StringOffset" + Num(n) + "]");
    else
      ElementAddress(n, inner1);
    return TempSlot{};
  }
  TakeTempSlot();
  CompileString(t, 2);
  ++g.TempCount;
  return TempSlot{true};
}

TempSlot StringAddressOf(std::string_view text) {
  LineScope line{std::string(text)};
  return StringAddress();
}

void ReleaseTemp(TempSlot slot) {
  if (!slot.taken || g.TempCount < 1) return;
  EmitCode("DEC word [curtmp]");
  --g.TempCount;
}
