#include "frontend/line_map.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/state.h"
#include "host/files.h"

namespace {
// One more work-file line from the source line being compiled.
void Note(std::vector<SourceRun>& runs, int& count) {
  int line = ReportedLine();
  ++count;
  if (runs.empty() || runs.back().line != line) runs.push_back({count, line});
}

// The source line of work-file line n (from 1); 0 when none was noted.
int SourceOf(const std::vector<SourceRun>& runs, int n) {
  auto it = std::upper_bound(runs.begin(), runs.end(), n,
                             [](int v, const SourceRun& r) { return v < r.first; });
  return it == runs.begin() ? 0 : std::prev(it)->line;
}

// The next output line came from line of file.
void Map(const std::string& file, int line, bool step) {
  int n = ++g.OutputLines;
  if (!g.OutputRuns.empty()) {
    OutputRun& last = g.OutputRuns.back();
    bool adjacent = last.first + last.count == n && last.step == step && last.file == file;
    if (adjacent && line == (step ? last.line + last.count : last.line)) {
      ++last.count;
      return;
    }
  }
  g.OutputRuns.push_back({n, 1, file, line, step});
}
}  // namespace

void NoteCodeLine() { Note(g.CodeRuns, g.CodeLines); }
void NoteDataLine() { Note(g.DataRuns, g.DataLines); }

void MapSourceCodeLine(int codeLine) {
  int line = SourceOf(g.CodeRuns, codeLine);
  if (line > 0) Map(g.BasFile, line, false);
  else MapGeneratedLine();
}

void MapSourceDataLine(int dataLine) {
  int line = SourceOf(g.DataRuns, dataLine);
  if (line > 0) Map(g.BasFile, line, false);
  else MapGeneratedLine();
}

void MapLibraryLine(const std::string& text, int line) { Map(text, line, true); }

void MapGeneratedLine() { ++g.OutputLines; }

void WriteLineMap() {
  host::LineWriter out;
  if (!out.Open(WorkFile("asmlines.txt"), host::Access::Private))
    InternalError("cannot create the work file asmlines.txt: " + host::ErrnoText());
  for (const OutputRun& r : g.OutputRuns)
    out.Line(std::to_string(r.first) + "\t" + std::to_string(r.count) + "\t" + r.file + "\t" +
             std::to_string(r.line) + "\t" + (r.step ? "1" : "0"));
  if (!out.Close()) InternalError("cannot write the work file asmlines.txt");
}

std::string TranslateAssemblerLine(std::string_view message, const std::string& asmPath) {
  if (message.substr(0, asmPath.size()) != asmPath || message.size() <= asmPath.size() ||
      message[asmPath.size()] != ':')
    return std::string(message);
  size_t at = asmPath.size() + 1, end = at;
  while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
  if (end == at || end >= message.size() || message[end] != ':') return std::string(message);
  int n = std::stoi(std::string(message.substr(at, end - at)));
  auto it = std::upper_bound(g.OutputRuns.begin(), g.OutputRuns.end(), n,
                             [](int v, const OutputRun& r) { return v < r.first; });
  if (it == g.OutputRuns.begin()) return std::string(message);
  const OutputRun& r = *std::prev(it);
  if (n >= r.first + r.count) return std::string(message);
  int line = r.step ? r.line + (n - r.first) : r.line;
  return r.file + ":" + std::to_string(line) + std::string(message.substr(end));
}
