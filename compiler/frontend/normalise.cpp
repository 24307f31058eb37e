// Pass 1 copies the source into the work file fixedbas.bas and rewrites on
// the way what the main pass cannot compile as it stands: SELECT CASE blocks
// become chains of IF blocks, a SUB header whose parameter list stands apart
// from the name is joined into one word, and the END that closes the main
// program goes in before the first SUB. Pass 2 writes the record of each
// procedure into subs.txt, so that a call can be compiled before the body.
#include <vector>

#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/passes.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "host/console.h"
#include "host/files.h"

namespace {
constexpr size_t kNameField = 40;
constexpr size_t kParamField = 200;
constexpr size_t kRecordSize = kNameField + kParamField;

void Write(const std::string& line, int sourceLine) {
  g.FixedWriter.Line(line);
  g.SourceLineOf.push_back(sourceLine);
}

// SUB name [(params)] -> the header with its parameter list joined to the name
void NormaliseSub(int lineNo, bool& endWritten) {
  if (!endWritten) {
    Write("END", lineNo);
    g.ImplicitEndLine = static_cast<int>(g.SourceLineOf.size());
    endWritten = true;
  }
  std::string inner;
  std::string name = ReadWord(inner);
  if (name != "eof") {
    // A second SUB of the same name could never be called.
    const std::string key = Lower(name);
    for (const std::string& known : g.SubNames)
      if (known == key) ReportError(2);
    g.SubNames.push_back(key);
  }
  int after = g.LinePos;
  std::string next = ReadWord();
  if (!inner.empty() || next.empty() || next[0] != '(') {
    g.LinePos = after;
    Write(g.SourceLine, lineNo);
    return;
  }
  std::string params = next;
  while (params.back() != ')') {
    std::string w = ReadWord();
    if (w == "eof") ReportError(7);
    params += w;
  }
  Write("SUB " + name + params, lineNo);
}

// SELECT CASE value -> nothing; the value is kept for the CASE lines
void NormaliseSelect() {
  if (Lower(ReadWord()) != "case") ReportError(16);
  g.SelectLevels.push_back({ReadArgument(0), false});
}

// A CASE of the innermost open SELECT has written an IF not closed yet.
bool CaseOpen() { return !g.SelectLevels.empty() && g.SelectLevels.back().caseOpen; }

// CASE a, b -> [END IF] IF v = a | v = b THEN;  CASE ELSE -> ELSE
void NormaliseCase(int lineNo) {
  int back = g.LinePos;
  if (Lower(ReadWord()) == "else") {
    if (CaseOpen()) Write("ELSE", lineNo);
    return;
  }
  g.LinePos = back;
  if (CaseOpen()) Write("END IF", lineNo);
  if (g.SelectLevels.empty()) ReportError(17);
  const std::string& v = g.SelectLevels.back().value;
  std::string line = "IF " + v + " ";
  bool first = true;
  for (;;) {
    std::string arg = ReadArgument(0);
    if (arg == "eof") break;
    line += first ? "= " + arg : " | " + v + " = " + arg;
    first = false;
  }
  Write(line + " THEN", lineNo);
  g.SelectLevels.back().caseOpen = true;
}

// END SELECT -> END IF, when a CASE of this level opened one
void NormaliseEnd(int lineNo) {
  int back = g.LinePos;
  if (Lower(ReadWord()) != "select") {
    g.LinePos = back;
    Write(g.SourceLine, lineNo);
    return;
  }
  if (g.SelectLevels.empty()) ReportError(21);
  if (CaseOpen()) Write("END IF", lineNo);
  g.SelectLevels.pop_back();
}

// The lines of an ASM block, from the line after ASM to its closing line,
// are the user's assembler and are copied as they are: "sub eax, 1" there
// is an instruction, not a SUB header. word is the line's first word in
// lower case; open says whether a block is open and is kept up to date.
bool InAsmBlock(const std::string& word, bool& open) {
  if (!open) {
    PosScope keep;
    open = word == "asm" || (word.back() == ':' && Lower(ReadWord()) == "asm");
    return false;
  }
  if (word == "endasm" || word == "}" || (word == "end" && Lower(ReadWord()) == "asm")) open = false;
  return true;
}

// Appends the 240-byte record of the procedure whose SUB line is being read.
void WriteSubRecord() {
  std::string params;
  std::string name = ReadWord(params);
  if (name.size() > kNameField) InternalError("procedure name longer than 40 characters: " + name);
  if (params.size() > kParamField)
    InternalError("parameter list longer than 200 characters: " + name);
  name.resize(kNameField, ' ');
  params.resize(kParamField, ' ');
  g.SubRecords += name;
  g.SubRecords += params;
  ++g.SubCount;
}
}  // namespace

void NormaliseSource() {
  std::vector<std::string> lines;
  std::string source = host::HostPath(g.BasFile);
  if (!host::ReadLines(source, lines))
    UserMistake("Cannot open the source file " + g.BasFile + ": " + host::ErrnoText());
  // A UTF-8 byte-order mark at the start of the file is no part of its text.
  if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);
  if (!g.FixedWriter.Open(WorkFile("fixedbas.bas"), host::Access::Private))
    InternalError("cannot create the work file fixedbas.bas: " + host::ErrnoText());
  g.SelectLevels.clear();
  bool endWritten = false;
  bool inAsm = false;
  int lineNo = 0;
  for (std::string& text : lines) {
    g.PassOneLine = ++lineNo;
    SetSourceLine(std::move(text));
    std::string word = Lower(ReadWord());
    if (InAsmBlock(word, inAsm)) {
      Write(g.SourceLine, lineNo);
    } else if (word == "sub") {
      NormaliseSub(lineNo, endWritten);
    } else if (word == "select") {
      NormaliseSelect();
    } else if (word == "case") {
      NormaliseCase(lineNo);
    } else if (word == "end") {
      NormaliseEnd(lineNo);
    } else {
      Write(g.SourceLine, lineNo);
    }
    if (g.PassOneWatch) g.PassOneWatch();
  }
  if (!endWritten) {
    Write("END", lineNo);
    g.ImplicitEndLine = static_cast<int>(g.SourceLineOf.size());
  }
  g.PassOneLine = 0;
  if (!g.FixedWriter.Close()) InternalError("cannot write the work file fixedbas.bas");
}

void WriteSubRecords() {
  std::vector<std::string> lines;
  if (!host::ReadLines(WorkFile("fixedbas.bas"), lines))
    InternalError("cannot read the work file fixedbas.bas: " + host::ErrnoText());
  g.SubRecords.clear();
  g.SubCount = 0;
  bool inAsm = false;
  for (std::string& text : lines) {
    SetSourceLine(std::move(text));
    std::string word = Lower(ReadWord());
    if (!InAsmBlock(word, inAsm) && word == "sub") WriteSubRecord();
  }
  if (!host::WriteWhole(WorkFile("subs.txt"), g.SubRecords, host::Access::Private))
    InternalError("cannot write the work file subs.txt: " + host::ErrnoText());
}

std::string_view SubRecordName(int i) {
  std::string_view field(g.SubRecords.data() + i * kRecordSize, kNameField);
  return field.substr(0, field.find(' '));
}

std::string_view SubRecordParameters(int i) {
  std::string_view field(g.SubRecords.data() + i * kRecordSize + kNameField, kParamField);
  return field.substr(0, field.find_last_not_of(' ') + 1);
}
