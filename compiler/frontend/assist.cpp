// The modes for editors: the compiler answers questions about a source in
// lines of tab-separated fields on the standard output instead of compiling
// it into an assembly file.
//   orvik -check FILE     the first error, "line<TAB>number<TAB>message", or nothing
//   orvik -words          the words of the compiler's own tables
//   orvik -outline FILE   the procedures, labels, objects, blocks and uses of names
// A check or an outline runs passes 1 to 3 in a private work directory of its
// own, which is removed afterwards; nothing is written beside the source and
// no output file is made.
#include "frontend/assist.h"

#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/objects.h"
#include "expr/numeric.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/passes.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "host/console.h"
#include "host/files.h"

namespace {
// The outline's records (state.h), by their short names here.
using Definition = OutlineDefinition;
using Block = OutlineBlock;

// The source line of every procedure's SUB line, in the order of the
// records: the work lines whose first word (after a label) is SUB, as the
// main pass will route them. The procedures come first in the outline, so
// that they are known even when an error stops the main pass before them.
void FindSubLines() {
  std::vector<std::string> lines;
  if (!host::ReadLines(WorkFile("fixedbas.bas"), lines)) return;
  int record = 0;
  for (size_t i = 0; i < lines.size() && record < g.SubCount; ++i) {
    LineScope scope{lines[i]};
    std::string w = ReadWord();
    if (w != "eof" && !w.empty() && w.back() == ':') w = ReadWord();
    if (Lower(w) != "sub") continue;
    int line = i < g.SourceLineOf.size() ? g.SourceLineOf[i] : static_cast<int>(i + 1);
    g.Outline.definitions.push_back({"sub", std::string(SubRecordName(record)), line,
                                   std::string(SubRecordParameters(record))});
    ++record;
  }
}

// After each source line of pass 1: a SELECT CASE opened or closed there.
void WatchSelect() {
  std::vector<int>& open = g.Outline.selectLines;
  if (g.SelectLevels.size() > open.size()) {
    open.push_back(g.PassOneLine);
  } else if (g.SelectLevels.size() < open.size() && !open.empty()) {
    g.Outline.blocks.push_back({"select", open.back(), g.PassOneLine});
    open.pop_back();
  }
}

// The private work directory of one check or g.Outline.
struct WorkDir {
  std::string path;
  WorkDir() {
    std::string pattern = host::HostTempDir() + "/orvik-assist-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path = buf.data();
  }
  ~WorkDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// While it lives, what the passes write to the screen goes nowhere.
struct Silence {
  int saved;
  Silence() {
    std::fflush(stdout);
    saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
    host::ConsoleInit();
  }
  ~Silence() {
    std::fflush(stdout);
    if (saved >= 0) {
      dup2(saved, STDOUT_FILENO);
      close(saved);
    }
  }
};

// The first error of a run as the log holds it: number, message, line.
struct FirstError {
  bool found = false;
  int number = 0, line = 0;
  std::string message;
};

FirstError ReadLog(const std::string& logPath) {
  FirstError e;
  std::vector<std::string> lines;
  if (!host::ReadLines(logPath, lines) || lines.size() < 3) return e;
  e.found = true;
  e.number = std::atoi(lines[0].c_str());
  e.message = lines[1];
  e.line = std::atoi(lines[2].c_str());
  return e;
}

// Passes 1 to 3 over the source in a private work directory. False when
// the work directory could not be made.
bool RunPasses(const std::string& source, FirstError& error, void (*watch)(bool)) {
  WorkDir dir;
  if (dir.path.empty()) return false;
  ResetState();
  g.BasFile = source;
  g.AsmFile = dir.path + "/out.asm";
  g.TempDir = dir.path;
  g.LogFile = dir.path + "/orvik.log";
  CreateTables();
  g.LineWatch = watch;
  if (watch) g.PassOneWatch = WatchSelect;
  {
    Silence quiet;
    try {
      if (!OpenLog()) return false;
      NormaliseSource();
      WriteSubRecords();
      if (watch) FindSubLines();
      CompileProgram();
    } catch (const CompileStop&) {
    }
    CloseLog();
  }
  g.LineWatch = nullptr;
  g.PassOneWatch = nullptr;
  error = ReadLog(g.LogFile);
  return true;
}

void PrintError(const FirstError& e, const char* prefix) {
  std::printf("%s%d\t%d\t%s\n", prefix, e.line, e.number, e.message.c_str());
}

int Check(const std::string& source) {
  FirstError e;
  if (!RunPasses(source, e, nullptr)) {
    std::fprintf(stderr, "orvik: cannot create a private work directory\n");
    return 2;
  }
  if (!e.found) return 0;
  PrintError(e, "");
  return 1;
}

void PrintWord(const char* kind, const char* word) { std::printf("%s\t%s\n", kind, word); }

int Words() {
  ForEachStatementWord([](const char* word) { PrintWord("statement", word); });
  ForEachFunctionWord([](const char* word, bool yieldsString) {
    PrintWord(yieldsString ? "string-function" : "function", word);
  });
  // The words that the handlers and the normalisation pass read inside a statement.
  for (const char* word : {"then", "to", "step", "as", "while", "until", "select", "case",
                           "at", "integer", "long", "byte", "binary", "input", "output"})
    PrintWord("word", word);
  return 0;
}

// Every word of the text from the current read position on, and the words
// of the parenthesised texts inside it, with the line they stand on.
void GatherWords(const std::string& text, int line, int depth) {
  LineScope scope{text};
  for (;;) {
    std::string inner;
    std::string w = ReadWord(inner);
    if (w == "eof") break;
    if (!w.empty() && w.back() == ':') w.pop_back();
    if (!w.empty() && w[0] != '"' && w[0] != '.') g.Outline.words.emplace_back(NameKey(w), line);
    if (!inner.empty() && depth < 16) GatherWords(inner, line, depth + 1);
  }
}

void Define(const char* kind, const std::string& name, int line, std::string detail = {}) {
  g.Outline.definitions.push_back({kind, name, line, std::move(detail)});
}

// A name kept in a table with an attribute character after it.
std::string WithoutAttribute(const std::string& stored) {
  return stored.empty() ? stored : stored.substr(0, stored.size() - 1);
}

void NoteNewObjects() {
  OutlineState& o = g.Outline;
  if (g.SubNumber > o.subs) {
    o.openSub = g.SubNumber - 1;
    o.subFirst = o.line;
  }
  for (int i = o.labels; i < g.LabelCount; ++i) Define("label", g.LabelTable[i], o.line);
  for (int i = o.ints; i < g.IntCount; ++i) Define("integer", g.IntTable[i], o.line);
  for (int i = o.longs; i < g.LongCount; ++i) Define("long", g.LongTable[i], o.line);
  for (int i = o.strings; i < g.StringCount; ++i)
    Define("string", WithoutAttribute(g.StringTable[i]), o.line);
  for (int i = o.arrays; i < g.ArrayCount; ++i)
    Define("array", WithoutAttribute(g.ArrayTable[i]), o.line);
  for (int i = o.consts; i < g.ConstCount; ++i) Define("const", g.ConstNames[i], o.line);
}

const char* BlockName(BlockKind kind) {
  switch (kind) {
    case BlockKind::kIf: return "if";
    case BlockKind::kDo: return "do";
    case BlockKind::kFor: return "for";
    default: return nullptr;
  }
}

// The kinds of the open blocks, innermost last, one character each.
std::string OpenKinds() {
  std::string kinds;
  for (const BlockRecord& b : g.OpenBlocks) kinds += static_cast<char>(b.kind);
  return kinds;
}

// The blocks that the line closed and opened, from the kinds of the open
// blocks before and after it; a block begun and ended on one line is none.
void NoteBlocks(int lastLine) {
  OutlineState& o = g.Outline;
  const std::string now = OpenKinds();
  size_t common = 0;
  while (common < o.openBlocks.size() && common < now.size() && o.openBlocks[common] == now[common])
    ++common;
  for (size_t i = o.openBlocks.size(); i > common; --i) {
    if (o.open.empty()) break;
    Block b = o.open.back();
    o.open.pop_back();
    if (!b.kind.empty()) o.blocks.push_back({b.kind, b.first, lastLine});
  }
  for (size_t i = common; i < now.size(); ++i) {
    const char* kind = BlockName(g.OpenBlocks[i].kind);
    o.open.push_back({kind ? kind : "", o.line, 0});
  }
  if (!o.afterEndSub && g.AfterEndSub && o.openSub >= 0) {
    o.blocks.push_back({"sub", o.subFirst, lastLine});
    o.openSub = -1;
  }
  if (g.LineNumber > o.workLine) o.blocks.push_back({"asm", o.line, lastLine});
}

// Around each work line of the main pass: before it the counts, after it
// what the line defined, which blocks it opened or closed, and its words.
void WatchLine(bool after) {
  OutlineState& o = g.Outline;
  if (!after) {
    o.ints = g.IntCount, o.longs = g.LongCount, o.arrays = g.ArrayCount;
    o.strings = g.StringCount, o.consts = g.ConstCount, o.labels = g.LabelCount;
    o.subs = g.SubNumber;
    o.openBlocks = OpenKinds();
    o.afterEndSub = g.AfterEndSub;
    o.workLine = g.LineNumber;
    o.line = ReportedLine();
    o.text = g.SourceLine;
    return;
  }
  int lastLine = ReportedLine();
  NoteNewObjects();
  NoteBlocks(lastLine);
  GatherWords(o.text, o.line, 0);
}

int Outline(const std::string& source) {
  g.Outline = OutlineState{};
  FirstError e;
  if (!RunPasses(source, e, WatchLine)) {
    std::fprintf(stderr, "orvik: cannot create a private work directory\n");
    return 2;
  }
  std::set<std::string> names;
  for (const Definition& d : g.Outline.definitions) {
    names.insert(NameKey(d.name));
    if (d.kind == "sub")
      std::printf("sub\t%s\t%d\t%s\n", d.name.c_str(), d.line, d.detail.c_str());
    else
      std::printf("%s\t%s\t%d\n", d.kind.c_str(), d.name.c_str(), d.line);
  }
  std::stable_sort(g.Outline.blocks.begin(), g.Outline.blocks.end(),
                   [](const Block& a, const Block& b) { return a.first < b.first; });
  for (const Block& b : g.Outline.blocks)
    std::printf("block\t%s\t%d\t%d\n", b.kind.c_str(), b.first, b.last);
  std::set<std::pair<std::string, int>> seen;
  for (const auto& [word, line] : g.Outline.words)
    if (names.count(word) && seen.insert({word, line}).second)
      std::printf("use\t%s\t%d\n", word.c_str(), line);
  if (e.found) PrintError(e, "error\t");
  return e.found ? 1 : 0;
}
}  // namespace

int RunAssistMode(int argc, char** argv) {
  if (argc < 2) return -1;
  const char* mode = argv[1];
  if (strcasecmp(mode, "-words") == 0) return Words();
  bool check = strcasecmp(mode, "-check") == 0, outlineMode = strcasecmp(mode, "-outline") == 0;
  if (!check && !outlineMode) return -1;
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvik %s FILE\n", check ? "-check" : "-outline");
    return 2;
  }
  return check ? Check(argv[2]) : Outline(argv[2]);
}
