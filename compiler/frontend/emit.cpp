#include "frontend/emit.h"

#include <string>

#include "frontend/debug_info.h"
#include "frontend/diagnostics.h"
#include "frontend/line_map.h"
#include "frontend/state.h"
#include "host/files.h"

namespace {
// GOTO, GOSUB and MEMADR lines are resolved by the output pass; the main pass
// remembers each one, so a label that never gets defined is reported with the
// line that refers to it.
void NoteLabelReference(std::string_view line) {
  std::string_view label;
  if (PlaceholderOf(line, label))
    g.LabelRefs.push_back({std::string(label), ReportedLine(), g.SourceLine});
}
}  // namespace

const char* PlaceholderOf(std::string_view line, std::string_view& label) {
  struct Placeholder {
    std::string_view word;  // compared with the start of the line, case and all
    const char* instruction;
  };
  static constexpr Placeholder kPlaceholders[] = {
      {"GOTO", "JMP NEAR Label"}, {"GOSUB", "CALL NEAR Label"}, {"MEMADR", "MOV EDX, Label"}};
  for (const Placeholder& p : kPlaceholders) {
    if (line.substr(0, p.word.size()) != p.word) continue;
    // The name starts after the word and the one blank behind it.
    size_t skip = p.word.size() + 1;
    label = line.size() > skip ? line.substr(skip) : std::string_view();
    return p.instruction;
  }
  return nullptr;
}

std::string WorkFile(std::string_view name) {
  return host::HostPath(g.TempDir + "\\" + std::string(name));
}

void EmitCode(std::string_view line) {
  PlaceLineLabel(line);
  NoteLabelReference(line);
  g.CodeWriter.Line(line);
  NoteCodeLine();
}

void EmitRawCode(std::string_view line) {
  PlaceLineLabel(line);
  NoteLabelReference(line);
  g.RawCodeLines.push_back(g.CodeLines);
  g.CodeWriter.Line(line);
  NoteCodeLine();
}

void EmitData(std::string_view line) {
  g.DataWriter.Line(line);
  NoteDataLine();
}

void EmitPush(std::string_view operand) {
  EmitCodeOf("PUSH ", operand);
  ++g.StackDepth;
  NoteStackMove(operand, +1);
}

void EmitPop(std::string_view operand) {
  if (g.StackDepth == 0)
    InternalError("a POP " + std::string(operand) + " without a PUSH before it");
  --g.StackDepth;
  EmitCodeOf("POP ", operand);
  NoteStackMove(operand, -1);
}

void CheckStackBalanced() {
  if (g.StackDepth == 0) return;
  InternalError("the statement leaves " + std::to_string(g.StackDepth) +
                " value(s) on the run-time stack");
}

bool OpenWorkOutputs() {
  return g.CodeWriter.Open(WorkFile("Code.txt"), host::Access::Private) &&
         g.DataWriter.Open(WorkFile("Data.txt"), host::Access::Private);
}

bool CloseWorkOutputs() {
  bool ok = g.CodeWriter.Close();
  return g.DataWriter.Close() && ok;
}
