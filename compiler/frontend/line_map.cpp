/*
 * Traces lines of the assembly output back to the source or library lines behind them. EmitCode,
 * EmitRawCode and EmitData first note, per work-file line, the source line being compiled. The
 * mapping calls then look these up and number the output lines in order, one call per line, so a
 * missed or extra call would shift every later place. The resulting runs in g are written out by
 * WriteLineMap and searched by TranslateAssemblerLine.
 */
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
  // A run stores only its start and lasts until the next one begins, so consecutive work-file
  // lines of one source line share an entry.
  if (runs.empty() || runs.back().line != line) runs.push_back({count, line});
}

// The source line of work-file line n (from 1), for n that only grow; at
// is the place in runs; 0 when no line was noted.
int SourceOf(const std::vector<SourceRun>& runs, size_t& at, int n) {
  while (at + 1 < runs.size() && runs[at + 1].first <= n) ++at;
  return at < runs.size() && runs[at].first <= n ? runs[at].line : 0;
}

// The index of the file name in MapFiles.
int FileIndex(const std::string& name) {
  for (size_t i = g.MapFiles.size(); i-- > 0;)
    if (g.MapFiles[i] == name) return static_cast<int>(i);
  g.MapFiles.push_back(name);
  return static_cast<int>(g.MapFiles.size()) - 1;
}

// The next output line came from line of file (an index in MapFiles).
void Map(int file, int line, bool step) {
  int n = ++g.OutputLines;
  if (!g.OutputRuns.empty()) {
    OutputRun& last = g.OutputRuns.back();
    // MapGeneratedLine advances the count without a run, so after such a line this test fails and
    // a new run starts.
    bool adjacent = last.first + last.count == n && last.step == step && last.file == file;
    if (adjacent && line == (step ? last.line + last.count : last.line)) {
      ++last.count;
      return;
    }
  }
  g.OutputRuns.push_back({n, 1, file, line, step});
}

// The source file's index; it is the first file of the map.
int SourceFile() { return g.MapFiles.empty() ? FileIndex(g.BasFile) : 0; }
}  // namespace

void NoteCodeLine() { Note(g.CodeRuns, g.CodeLines); }
void NoteDataLine() { Note(g.DataRuns, g.DataLines); }

// Calls must come with ascending codeLine, because CodeRunAt only moves forward.
void MapSourceCodeLine(int codeLine) {
  int line = SourceOf(g.CodeRuns, g.CodeRunAt, codeLine);
  if (line > 0) Map(SourceFile(), line, false);
  else MapGeneratedLine();
}

void MapSourceDataLine(int dataLine) {
  int line = SourceOf(g.DataRuns, g.DataRunAt, dataLine);
  if (line > 0) Map(SourceFile(), line, false);
  else MapGeneratedLine();
}

int MapLibraryText(const std::string& text) {
  // Claims index 0 for the source file before a library text can take it; SourceFile relies on
  // that.
  SourceFile();
  return FileIndex(text);
}

void MapLibraryLine(int text, int line) { Map(text, line, true); }

void MapGeneratedLine() { ++g.OutputLines; }

void WriteLineMap() {
  host::LineWriter out;
  if (!out.Open(WorkFile("asmlines.txt"), host::Access::Private))
    InternalError("cannot create the work file asmlines.txt: " + host::ErrnoText());
  std::string line;
  for (const OutputRun& r : g.OutputRuns) {
    line.clear();
    for (int v : {r.first, r.count}) line.append(std::to_string(v)).push_back('\t');
    line.append(g.MapFiles[r.file]).push_back('\t');
    line.append(std::to_string(r.line)).append(r.step ? "\t1" : "\t0");
    out.Line(line);
  }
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
  // Finds the first run starting after n, so the one before it is the only run that can hold n.
  auto it = std::upper_bound(g.OutputRuns.begin(), g.OutputRuns.end(), n,
                             [](int v, const OutputRun& r) { return v < r.first; });
  if (it == g.OutputRuns.begin()) return std::string(message);
  const OutputRun& r = *std::prev(it);
  // Past the run's end lies a generated line, which has no origin, so the message stays unchanged.
  if (n >= r.first + r.count) return std::string(message);
  int line = r.step ? r.line + (n - r.first) : r.line;
  return g.MapFiles[r.file] + ":" + std::to_string(line) + std::string(message.substr(end));
}
