#include "frontend/emit.h"

#include <string>

#include "frontend/debug_info.h"
#include "frontend/diagnostics.h"
#include "frontend/state.h"
#include "host/files.h"

namespace {
host::LineWriter code, data;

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
  ++g.CodeLineCount;
  code.Line(line);
}

void EmitRawCode(std::string_view line) {
  PlaceLineLabel(line);
  NoteLabelReference(line);
  g.RawCodeLines.push_back(g.CodeLineCount++);
  code.Line(line);
}

void EmitData(std::string_view line) { data.Line(line); }

bool OpenWorkOutputs() { return code.Open(WorkFile("Code.txt")) && data.Open(WorkFile("Data.txt")); }

bool CloseWorkOutputs() {
  bool ok = code.Close();
  return data.Close() && ok;
}
