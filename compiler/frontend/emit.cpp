#include "frontend/emit.h"

#include <string>

#include "frontend/diagnostics.h"
#include "frontend/state.h"
#include "host/files.h"

namespace {
host::LineWriter code, data;

// GOTO, GOSUB and MEMADR lines are resolved by the output pass; the main pass
// remembers each one, so a label that never gets defined is reported with the
// line that refers to it.
void NoteLabelReference(std::string_view line) {
  size_t skip = 0;
  if (line.substr(0, 4) == "GOTO") skip = 5;
  if (line.substr(0, 5) == "GOSUB") skip = 6;
  if (line.substr(0, 6) == "MEMADR") skip = 7;
  if (skip == 0) return;
  std::string name = line.size() > skip ? std::string(line.substr(skip)) : std::string();
  g.LabelRefs.push_back({name, ReportedLine(), g.SourceLine});
}
}  // namespace

std::string WorkFile(std::string_view name) {
  return host::HostPath(g.TempDir + "\\" + std::string(name));
}

void EmitCode(std::string_view line) {
  NoteLabelReference(line);
  code.Line(line);
}

void EmitData(std::string_view line) { data.Line(line); }

bool OpenWorkOutputs() { return code.Open(WorkFile("Code.txt")) && data.Open(WorkFile("Data.txt")); }

bool CloseWorkOutputs() {
  bool ok = code.Close();
  return data.Close() && ok;
}
