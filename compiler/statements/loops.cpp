// DO WHILE/UNTIL ... LOOP, FOR ... NEXT and EXIT. A DO tests its one
// comparison at the top; a FOR tests its end value at the bottom, in NEXT,
// against a cell of its own ("fortmp" k), so nested loops, loops in called
// SUBs and jumps out of loops leave each other's end values alone.
#include <string>

#include "expr/assign.h"
#include "expr/numeric.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/blocks.h"
#include "statements/compare.h"
#include "statements/handlers.h"

namespace {
std::string Num(int n) { return std::to_string(n); }
}  // namespace

// DO WHILE|UNTIL [NOT] comparison
void CompileDo(int, int) {
  std::string first = Lower(ReadWord());
  int before = g.LinePos;
  std::string second = ReadWord();
  if (first != "while" && first != "until") ReportError(13);
  std::string negation = first == "while" ? "n" : "";
  if (Upper(second) == "NOT") {
    negation = negation.empty() ? "n" : "";
  } else {
    g.LinePos = before;
  }
  Comparison c = ReadComparison();
  EmitCode("dolabel" + Num(g.NextDoLabel) + ":");
  std::string letters = "e";
  if (ExpressionKind(c.left) == 5) {
    bool invert = false;
    letters = ConditionLetters(c.op, false, invert);
  }
  EmitComparison(c);
  EmitCode(JumpLine(negation, letters, "dolabel" + Num(g.NextDoLabel + 1)));
  BlockRecord& b = OpenBlock(BlockKind::kDo);
  b.label = g.NextDoLabel;
  b.endLabel = g.NextDoLabel + 1;
  g.NextDoLabel += 2;
}

// LOOP (anything after it is ignored)
void CompileLoop(int, int) {
  RequireBlock(BlockKind::kDo);
  BlockRecord b = CloseBlock(BlockKind::kDo);
  EmitCode("JMP NEAR dolabel" + Num(b.label));
  EmitCode("dolabel" + Num(b.endLabel) + ":");
}

// FOR var = start TO end [STEP step]
void CompileFor(int, int) {
  const int k = g.NextForLabel;
  EmitData("fortmp" + Num(k) + " DD 0");
  std::string var = ReadArgument(2);
  std::string start = ReadArgument(2);
  std::string end = ReadArgument(3);
  std::string step = ReadArgument(0);

  CompileNumeric(end, 4);
  EmitCode("MOV [fortmp" + Num(k) + "], EAX");

  std::string startText, stepText;
  const bool countsDown = !step.empty() && step[0] == '-';
  if (countsDown) {
    startText = var + " = " + start + "+ " + step.substr(1);
    stepText = var + " = " + var + "- " + step.substr(1);
  } else if (step == "eof") {
    startText = var + " = " + start + "- " + "1";
    stepText = var + " = " + var + "+ " + "1";
  } else {
    startText = var + " = " + start + "- " + step;
    stepText = var + " = " + var + "+ " + step;
  }
  CompileStatementText(startText);
  EmitCode("for" + Num(k) + ":");
  CompileStatementText(stepText);

  BlockRecord& b = OpenBlock(BlockKind::kFor);
  b.label = k;
  b.forVariable = var;
  b.countsDown = countsDown;
  // NEXT compares the value the next pass would take, so that no pass runs
  // beyond the end value; without STEP that is the plain "less than" test.
  b.forStep = step == "eof" ? std::string() : (countsDown ? step.substr(1) : step);
  g.NextForLabel += 1;
}

// NEXT (the word after it is never read). With a STEP the loop repeats
// while variable + step does not pass the end value (variable - step when
// counting down), so FOR i = 1 TO 6 STEP 2 runs with 1, 3 and 5; a next
// value beyond the 32-bit range ends the loop, as it does without STEP.
void CompileNext(int, int) {
  RequireBlock(BlockKind::kFor);
  const BlockRecord b = CloseBlock(BlockKind::kFor);
  const std::string& step = b.forStep;
  const std::string& var = b.forVariable;
  const std::string k = Num(b.label);
  if (step.empty()) {
    CompileNumeric(var, 4);
    EmitCode("MOV EBX, [fortmp" + k + "]");
    EmitCode("CMP EAX, EBX");
    EmitCode((b.countsDown ? "JNLE NEAR for" : "JNGE NEAR for") + k);
  } else {
    CompileNumeric(step, 4);
    EmitPush("EAX");
    CompileNumeric(var, 4);
    EmitPop("EBX");
    EmitCode(b.countsDown ? "SUB EAX, EBX" : "ADD EAX, EBX");
    // A next value that does not fit 32 bits is past every end value.
    EmitCode("JO NEAR nextfor" + k);
    EmitCode("MOV EBX, [fortmp" + k + "]");
    EmitCode("CMP EAX, EBX");
    EmitCode((b.countsDown ? "JNL NEAR for" : "JNG NEAR for") + k);
  }
  EmitCode("nextfor" + k + ":");
}

// EXIT SUB | EXIT DO | EXIT FOR
void CompileExit(int, int) {
  std::string word = Lower(ReadWord());
  if (word == "sub") {
    EmitCode("RET");
  } else if (word == "do") {
    const BlockRecord* loop = InnermostOf(BlockKind::kDo);
    if (!loop) ReportError(99);
    EmitCode("JMP NEAR dolabel" + Num(loop->endLabel));
  } else if (word == "for") {
    const BlockRecord* loop = InnermostOf(BlockKind::kFor);
    if (!loop) ReportError(99);
    EmitCode("JMP NEAR nextfor" + Num(loop->label));
  } else {
    ReportError(100);
  }
}
