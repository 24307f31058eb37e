// IF blocks, single-line IFs, ELSE and END IF, and the condition compiler
// behind them. A condition is a chain of comparisons joined by "&" and "|";
// every comparison before the first top-level "|" jumps to the block's false
// label when it fails, the comparisons after it (the OR tail) are compiled
// later at the false label and jump back to the THEN body when they hold.
#include <string>

#include "data/objects.h"
#include "expr/numeric.h"
#include "expr/strings.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/compare.h"
#include "statements/handlers.h"

namespace {
std::string Num(int n) { return std::to_string(n); }

// One side of a string comparison: its block address goes into cell.
// Returns 1 when it took a temporary slot.
int StringOperand(const std::string& text, const char* cell) {
  LineScope line(text);
  std::string inner, secondInner;
  std::string name = ReadWord(inner);
  std::string second = ReadWord(secondInner);
  ObjectRef obj = second == "eof" ? LookupObject(name) : ObjectRef{-1, -1};
  if (obj.kind == -1) {
    TakeTempSlot();
    EmitCode(std::string("MOV [") + cell + "], EAX");
    CompileString(text, 2);
    return 1;
  }
  if (obj.kind != kString) ReportError(10);
  std::string n = Num(obj.number);
  if (inner.empty()) {
    EmitCode("MOV EAX, [StringOffset" + n + "]");
  } else {
    CompileNumeric(inner, 4);
    EmitCode("MOV EBX, [StringMax" + n + "]");
    EmitCode("MUL EBX");
    EmitCode("ADD EAX, [StringOffset" + n + "]");
  }
  EmitCode(std::string("MOV [") + cell + "], EAX");
  return 0;
}

void ResolveOrTail();

// Reads and compiles the condition at the current position. Tail mode 0 is
// the main condition of an IF, which then opens the block; tail mode 1 a
// stored OR tail, which opens nothing.
void CompileCondition(int tailMode) {
  bool storedTail = false;
  for (;;) {
    std::string negation = "n";
    {
      int before = g.LinePos;
      if (Upper(ReadWord()) == "NOT") {
        negation = "";
      } else {
        g.LinePos = before;
      }
    }
    if (tailMode == 1) negation = negation.empty() ? "n" : "";
    Comparison c = ReadComparison();
    std::string connector = g.ArgDelimiter;
    bool invert = false;
    std::string letters;
    if (ExpressionKind(c.left) == 5) {
      letters = ConditionLetters(c.op, true, invert);
    } else {
      letters = "e";
    }
    if (invert) negation = negation.empty() ? "n" : "";
    EmitComparison(c);
    EmitCode(JumpLine(negation, letters,
                      tailMode == 0 ? "iflabel" + Num(g.NextIfLabel)
                                    : "iforlabel" + Num(g.CurrentOrLabel)));
    if (connector == "&") continue;
    if (connector == "|" && tailMode == 1) {
      SetSourceLine(g.SourceLine.substr(std::min<size_t>(g.LinePos, g.SourceLine.size())));
      continue;
    }
    if (connector == "|") {
      g.IfTails.push_back(g.SourceLine.substr(std::min<size_t>(g.LinePos, g.SourceLine.size())));
      storedTail = true;
      for (;;) {
        std::string w = ReadWord();
        if (w == "eof" || Lower(w) == "then") break;
      }
    }
    break;
  }
  if (tailMode != 0) return;

  PushBlock(g.ElseSeen);
  PushBlock(g.CurrentIf);
  PushBlock(g.OrPending);
  PushBlock(g.CurrentOrLabel);
  g.OrPending = storedTail ? 1 : 0;
  g.NextIfLabel += 2;
  g.CurrentIf = g.NextIfLabel;
  g.CurrentOrLabel = g.NextOrLabel;
  g.NextOrLabel += 1;
  g.ElseSeen = 0;
  int afterThen = g.LinePos;
  if (ReadWord() != "eof") {
    // a single-line IF: the main pass compiles the rest and then owes its END IF
    OpenBlock('S');
    SetSourceLine(g.SourceLine.substr(std::min<size_t>(afterThen, g.SourceLine.size())));
    g.ContinueLine = 1;
  } else {
    OpenBlock('I');
  }
  EmitCode("iforlabel" + Num(g.CurrentOrLabel) + ":");
}

// The stored OR tail of the innermost block, compiled at its false label.
void ResolveOrTail() {
  if (g.OrPending != 1) return;
  SetSourceLine(g.IfTails.back());
  CompileCondition(1);
  g.IfTails.pop_back();
  g.OrPending = 0;
}
}  // namespace

Comparison ReadComparison() {
  Comparison c;
  c.left = ReadArgument(1);
  c.op = g.ArgDelimiter;
  c.right = ReadArgument(1);
  const std::string& d = g.ArgDelimiter;
  if (d == ">" || d == "<" || d == "=") {
    c.op += d;
    c.right = ReadArgument(1);
  }
  return c;
}

std::string ConditionLetters(const std::string& op, bool notEqualAllowed, bool& invert) {
  invert = false;
  if (op == "=") return "e";
  if (op == "<") return "l";
  if (op == ">") return "g";
  if (op == "<=" || op == "=<") return "le";
  if (op == ">=" || op == "=>") return "ge";
  if (op == "<>" && notEqualAllowed) {
    invert = true;
    return "e";
  }
  ReportError(12);
}

void EmitComparison(const Comparison& c) {
  if (ExpressionKind(c.left) == 5) {
    CompileNumeric(c.left, 4);
    EmitCode("PUSH EAX");
    CompileNumeric(c.right, 4);
    EmitCode("POP EBX");
    EmitCode("CMP EBX, EAX");
    return;
  }
  int temporaries = StringOperand(c.left, "ifaddress1");
  temporaries += StringOperand(c.right, "ifaddress2");
  if (c.op != "=") ReportError(12);
  EmitCode("MOV EAX, [ifaddress1]");
  EmitCode("MOV EBX, [ifaddress2]");
  EmitCode("CALL NEAR CmpStrings");
  for (int i = 0; i < temporaries; ++i) EmitCode("DEC word [curtmp]");
  EmitCode("CMP EAX, EBX");
}

std::string JumpLine(const std::string& negation, const std::string& letters,
                     const std::string& target) {
  return Upper("j" + negation + letters) + " NEAR " + target;
}

char InnermostBlock() { return g.OpenBlocks.empty() ? 0 : g.OpenBlocks.back(); }

void OpenBlock(char kind) {
  g.OpenBlocks.push_back(kind);
  g.OpenBlockLines.push_back(ReportedLine());
  g.OpenBlockTexts.push_back(g.SourceLine);
}

void RequireBlock(char kind) {
  if (InnermostBlock() != kind) ReportError(99);
}

void CloseBlock(char kind) {
  RequireBlock(kind);
  g.OpenBlocks.pop_back();
  g.OpenBlockLines.pop_back();
  g.OpenBlockTexts.pop_back();
}

void CheckBlocksClosed() {
  if (!g.OpenBlocks.empty()) ReportErrorAt(99, g.OpenBlockLines.back(), g.OpenBlockTexts.back());
}

// IF condition [THEN [statement]]
void CompileIf(int, int) { CompileCondition(0); }

// ELSE (the rest of the line is ignored)
void CompileElse(int, int) {
  RequireBlock('I');
  g.ElseSeen = 1;
  EmitCode("JMP NEAR iflabel" + Num(g.CurrentIf - 1));
  EmitCode("iflabel" + Num(g.CurrentIf - 2) + ":");
  ResolveOrTail();
}

// END IF, written or owed by a single-line IF at the end of its line
void CompileEndIf() {
  // The END IF that the main pass owes a single-line IF comes with the line
  // "if"; it closes that IF, a written END IF closes a block IF.
  CloseBlock(g.SourceLine == "if" ? 'S' : 'I');
  if (g.ElseSeen == 0) {
    EmitCode("JMP NEAR iflabel" + Num(g.CurrentIf - 1));
    EmitCode("iflabel" + Num(g.CurrentIf - 2) + ":");
  } else {
    EmitCode("iflabel" + Num(g.CurrentIf - 1) + ":");
  }
  ResolveOrTail();
  if (g.ElseSeen == 0) EmitCode("iflabel" + Num(g.CurrentIf - 1) + ":");
  g.CurrentOrLabel = PopBlock();
  g.OrPending = PopBlock();
  g.CurrentIf = PopBlock();
  g.ElseSeen = PopBlock();
}
