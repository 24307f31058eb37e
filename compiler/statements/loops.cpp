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
  PushBlock(g.CurrentDo);
  OpenBlock('D');
  g.NextDoLabel += 2;
  g.CurrentDo = g.NextDoLabel;
}

// LOOP (anything after it is ignored)
void CompileLoop(int, int) {
  CloseBlock('D');
  EmitCode("JMP NEAR dolabel" + Num(g.CurrentDo - 2));
  EmitCode("dolabel" + Num(g.CurrentDo - 1) + ":");
  g.CurrentDo = PopBlock();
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
  int direction;
  if (!step.empty() && step[0] == '-') {
    startText = var + " = " + start + "+ " + step.substr(1);
    stepText = var + " = " + var + "- " + step.substr(1);
    direction = 1;
  } else if (step == "eof") {
    startText = var + " = " + start + "- " + "1";
    stepText = var + " = " + var + "+ " + "1";
    direction = 2;
  } else {
    startText = var + " = " + start + "- " + step;
    stepText = var + " = " + var + "+ " + step;
    direction = 2;
  }
  CompileStatementText(startText);
  EmitCode("for" + Num(k) + ":");
  CompileStatementText(stepText);

  PushBlock(g.CurrentFor);
  PushBlock(direction);
  PushFor(var);
  // NEXT compares the value the next pass would take, so that no pass runs
  // beyond the end value; without STEP that is the plain "less than" test.
  PushFor(step == "eof" ? std::string() : (direction == 1 ? step.substr(1) : step));
  OpenBlock('F');
  g.CurrentFor = k;
  g.NextForLabel += 1;
}

// NEXT (the word after it is never read). With a STEP the loop repeats
// while variable + step does not pass the end value (variable - step when
// counting down), so FOR i = 1 TO 6 STEP 2 runs with 1, 3 and 5; a next
// value beyond the 32-bit range ends the loop, as it does without STEP.
void CompileNext(int, int) {
  CloseBlock('F');
  std::string step = PopFor();
  std::string var = PopFor();
  int direction = PopBlock();
  const std::string k = Num(g.CurrentFor);
  if (step.empty()) {
    CompileNumeric(var, 4);
    EmitCode("MOV EBX, [fortmp" + k + "]");
    EmitCode("CMP EAX, EBX");
    EmitCode((direction == 1 ? "JNLE NEAR for" : "JNGE NEAR for") + k);
  } else {
    CompileNumeric(step, 4);
    EmitCode("PUSH EAX");
    CompileNumeric(var, 4);
    EmitCode("POP EBX");
    EmitCode(direction == 1 ? "SUB EAX, EBX" : "ADD EAX, EBX");
    // A next value that does not fit 32 bits is past every end value.
    EmitCode("JO NEAR nextfor" + k);
    EmitCode("MOV EBX, [fortmp" + k + "]");
    EmitCode("CMP EAX, EBX");
    EmitCode((direction == 1 ? "JNL NEAR for" : "JNG NEAR for") + k);
  }
  EmitCode("nextfor" + k + ":");
  g.CurrentFor = PopBlock();
}

// EXIT SUB | EXIT DO | EXIT FOR
void CompileExit(int, int) {
  std::string word = Lower(ReadWord());
  if (word == "sub") {
    EmitCode("RET");
  } else if (word == "do") {
    if (g.CurrentDo == 0) ReportError(99);
    EmitCode("JMP NEAR dolabel" + Num(g.CurrentDo - 1));
  } else if (word == "for") {
    if (g.CurrentFor == -1) ReportError(99);
    EmitCode("JMP NEAR nextfor" + Num(g.CurrentFor));
  } else {
    ReportError(100);
  }
}
