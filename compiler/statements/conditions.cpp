// IF blocks, single-line IFs, ELSE and END IF, and the condition compiler
// behind them. A condition is a chain of comparisons joined by "&" and "|";
// every comparison before the first top-level "|" jumps to the block's false
// label when it fails, the comparisons after it (the OR tail) are compiled
// later at the false label and jump back to the THEN body when they hold.
#include <optional>
#include <string>

#include "data/objects.h"
#include "expr/numeric.h"
#include "expr/strings.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/blocks.h"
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

// Compiles the chain of comparisons at the current position, each joined to
// the next by "&" or "|". In the main condition of an IF (inTail false) a
// comparison that fails jumps to target, the block's false label; a top-level
// "|" ends the chain, and the rest of the line after it is returned as the OR
// tail (the words up to THEN are skipped). In an OR tail (inTail true) a
// comparison that holds jumps to target, the THEN body, and "|" goes on with
// the rest of the line.
std::optional<std::string> CompileCondition(bool inTail, const std::string& target) {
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
    if (inTail) negation = negation.empty() ? "n" : "";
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
    EmitCode(JumpLine(negation, letters, target));
    if (connector == "&") continue;
    if (connector == "|" && inTail) {
      SetSourceLine(g.SourceLine.substr(std::min<size_t>(g.LinePos, g.SourceLine.size())));
      continue;
    }
    if (connector != "|") return std::nullopt;
    std::string tail = g.SourceLine.substr(std::min<size_t>(g.LinePos, g.SourceLine.size()));
    for (;;) {
      std::string w = ReadWord();
      if (w == "eof" || Lower(w) == "then") break;
    }
    return tail;
  }
}

// The stored OR tail of an IF block, compiled at its false label.
void ResolveOrTail(BlockRecord& b) {
  if (!b.orPending) return;
  SetSourceLine(b.orTail);
  CompileCondition(true, "iforlabel" + Num(b.orLabel));
  b.orPending = false;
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
    EmitPush("EAX");
    CompileNumeric(c.right, 4);
    EmitPop("EBX");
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

// IF condition [THEN [statement]]: the condition, then the block opens. A
// statement after THEN makes it a single-line IF, whose rest the main pass
// compiles and whose END IF it owes at the end of the line.
void CompileIf(int, int) {
  std::optional<std::string> tail = CompileCondition(false, "iflabel" + Num(g.NextIfLabel));
  const int falseLabel = g.NextIfLabel;
  g.NextIfLabel += 2;
  const int orLabel = g.NextOrLabel++;
  int afterThen = g.LinePos;
  const bool singleLine = ReadWord() != "eof";
  BlockRecord& b = OpenBlock(singleLine ? BlockKind::kSingleLineIf : BlockKind::kIf);
  b.label = falseLabel;
  b.endLabel = falseLabel + 1;
  b.orLabel = orLabel;
  b.orPending = tail.has_value();
  if (tail) b.orTail = std::move(*tail);
  if (singleLine) {
    SetSourceLine(g.SourceLine.substr(std::min<size_t>(afterThen, g.SourceLine.size())));
    g.ContinueLine = 1;
  }
  EmitCode("iforlabel" + Num(orLabel) + ":");
}

// ELSE (the rest of the line is ignored)
void CompileElse(int, int) {
  RequireBlock(BlockKind::kIf);
  BlockRecord& b = g.OpenBlocks.back();
  b.elseSeen = true;
  EmitCode("JMP NEAR iflabel" + Num(b.endLabel));
  EmitCode("iflabel" + Num(b.label) + ":");
  ResolveOrTail(b);
}

// END IF, written (closes a block IF) or owed by a single-line IF at the end
// of its line (closes that IF)
void CompileEndIf(bool owedBySingleLineIf) {
  const BlockKind kind = owedBySingleLineIf ? BlockKind::kSingleLineIf : BlockKind::kIf;
  RequireBlock(kind);
  BlockRecord b = CloseBlock(kind);
  if (!b.elseSeen) {
    EmitCode("JMP NEAR iflabel" + Num(b.endLabel));
    EmitCode("iflabel" + Num(b.label) + ":");
  } else {
    EmitCode("iflabel" + Num(b.endLabel) + ":");
  }
  ResolveOrTail(b);
  if (!b.elseSeen) EmitCode("iflabel" + Num(b.endLabel) + ":");
}
