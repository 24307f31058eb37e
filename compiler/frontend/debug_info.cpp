#include "frontend/debug_info.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "data/objects.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/passes.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "host/files.h"

namespace {
std::string LineLabel(int sourceLine) {
  return std::string(kLineLabelPrefix) + std::to_string(sourceLine);
}

// Comments and label definitions ("iflabel3:", "Label0:    ; start") take
// no room in the code; everything else the compiler emits is an instruction.
bool IsInstruction(std::string_view line) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == ';') return false;
  size_t end = line.find_first_of(" \t", first);
  std::string_view word = line.substr(first, end == std::string_view::npos ? end : end - first);
  if (word.back() != ':') return true;
  size_t rest = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
  // A label with code after it on the same line still counts: "a: NOP" is an instruction, "a: ;
  // note" is not.
  return rest != std::string_view::npos && line[rest] != ';';
}

// One record: its fields joined by TAB.
std::string Record(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) {
    if (!out.empty()) out += '\t';
    out += f;
  }
  return out;
}

std::string Num(int n) { return std::to_string(n); }

const char* ElementTypeName(int type) {
  switch (type) {
    case 5: return "byte";
    case 2: return "integer";
    case 4: return "long";
    default: return "none";
  }
}

// The table index i is also the number in the assembly names. Array and string entries end in one
// extra byte, cut off before NameKey: for arrays the element type code, for strings 1 when it is
// an array. An array entry "T" plus byte 4 at index 0 gives type long and ArrayOffset0.
void WriteNames(host::LineWriter& out) {
  for (int i = 0; i < g.IntCount; ++i)
    out.Line(Record({"name", NameKey(g.IntTable[i]), "variable", "integer", "IntVar" + Num(i)}));
  for (int i = 0; i < g.LongCount; ++i)
    out.Line(Record({"name", NameKey(g.LongTable[i]), "variable", "long", "LongVar" + Num(i)}));
  for (int i = 0; i < g.ArrayCount; ++i) {
    const std::string& e = g.ArrayTable[i];
    out.Line(Record({"name", NameKey(e.substr(0, e.size() - 1)), "array",
                     ElementTypeName(static_cast<unsigned char>(e.back())), "ArrayOffset" + Num(i),
                     "ArrayHandle" + Num(i)}));
  }
  for (int i = 0; i < g.StringCount; ++i) {
    const std::string& e = g.StringTable[i];
    out.Line(Record({"name", NameKey(e.substr(0, e.size() - 1)), e.back() == 1 ? "array" : "variable",
                     "string", "StringOffset" + Num(i), "StringMax" + Num(i),
                     "StringHandle" + Num(i)}));
  }
  for (int i = 0; i < g.ConstCount; ++i)
    out.Line(Record({"name", NameKey(g.ConstNames[i]), "constant", "long",
                     std::to_string(g.ConstValues[i])}));
}

// Each SUB with its label and its parameters, read as a call reads them.
void WriteSubs(host::LineWriter& out) {
  for (int i = 0; i < g.SubCount; ++i) {
    std::string record = Record({"sub", Lower(SubRecordName(i)), "Sub" + Num(i)});
    LineScope line(std::string(SubRecordParameters(i)));
    for (std::string p = ReadArgument(0); p != "eof"; p = ReadArgument(0)) {
      size_t a = p.find_first_not_of(' '), b = p.find_last_not_of(' ');
      // A blank parameter still adds an empty field, so later ones keep their position.
      record += "\t" + NameKey(a == std::string::npos ? "" : p.substr(a, b - a + 1));
    }
    out.Line(record);
  }
}
}  // namespace

void StartLineLabel() {
  g.PendingLineLabel = 0;
  if (g.StackBytes != 0) {  // a statement starts with nothing pushed
    g.StackBytes = 0;
    g.StackDepthMoved = true;
  }
  if (g.LineNumber == g.ImplicitEndLine) return;  // the END pass 1 added belongs to no line
  if (g.LineNumber < 1 || g.LineNumber > static_cast<int>(g.SourceLineOf.size())) return;
  int line = g.SourceLineOf[g.LineNumber - 1];
  if (static_cast<int>(g.LineLabelled.size()) <= line) g.LineLabelled.resize(line + 1, 0);
  if (!g.LineLabelled[line]) g.PendingLineLabel = line;
}

namespace {
// The bytes a PUSH or POP of operand moves the stack by: 2 for a word
// operand (a 16-bit register or WORD ...), else 4.
int OperandBytes(std::string_view operand) {
  std::string text = Upper(std::string(operand));
  text.erase(0, text.find_first_not_of(" \t"));
  bool word = (text.rfind("WORD", 0) == 0) ||
              (text.size() >= 2 && (text.size() == 2 || text[2] == ' ' || text[2] == '\t') &&
               std::string("AX BX CX DX SI DI BP SP").find(text.substr(0, 2)) != std::string::npos);
  return word ? 2 : 4;
}

// With -g: before the first instruction after a PUSH or POP, a label that
// tells the debugger how far the stack moved from the start of the
// function (the frame rules need it for a call made while a value is
// pushed).
void PlaceStackLabel(std::string_view codeLine) {
  if (!g.DebugInfo || !IsInstruction(codeLine)) return;
  if (g.StackDepthMoved) {
    g.StackDepthMoved = false;
    g.StackLabels.push_back(g.StackBytes);
    g.CodeLinesSeen--;
    EmitCode(std::string(kLineLabelPrefix) + "Stack" + Num(static_cast<int>(g.StackLabels.size()) - 1) + ":");
    g.CodeLinesSeen++;
  }
}
}  // namespace

void NoteStackMove(std::string_view operand, int sign) {
  if (!g.DebugInfo) return;
  g.StackBytes += sign * OperandBytes(operand);
  g.StackDepthMoved = true;
}

void PlaceLineLabel(std::string_view codeLine) {
  int index = g.CodeLinesSeen++;
  // The user's own lines get no label: one would change the scope of their
  // local labels (.name), and their pushes are theirs to balance.
  if (!std::exchange(g.RawAsmLine, false)) PlaceStackLabel(codeLine);
  if (g.PendingLineLabel == 0 || !IsInstruction(codeLine)) return;
  int line = g.PendingLineLabel;
  g.PendingLineLabel = 0;
  g.LineLabelled[line] = 1;
  g.LabelledLines.push_back(line);
  if (!g.DebugInfo) return g.LineStarts.push_back({index, line});
  g.CodeLinesSeen--;  // the label goes before this line
  EmitCode(LineLabel(line) + ":");
  g.CodeLinesSeen++;
}

void RawAssemblerLine(std::string_view text) {
  g.PendingLineLabel = 0;
  g.RawAsmLine = true;
  if (g.DebugInfo && text.find(kLineLabelPrefix) != std::string_view::npos) ReportError(2);
}

void NoteOutputLine(int codeLine, int outputLine) {
  size_t next = g.LineStartAsm.size();
  if (next < g.LineStarts.size() && g.LineStarts[next].first == codeLine) g.LineStartAsm.push_back(outputLine);
}

void NoteOptimisedOutputLine(int codeLine, std::string_view text, int outputLine) {
  if (!IsInstruction(text)) return;
  for (size_t next = g.LineStartAsm.size();
       next < g.LineStarts.size() && g.LineStarts[next].first <= codeLine; ++next) {
    bool emptied = next + 1 < g.LineStarts.size() && g.LineStarts[next + 1].first <= codeLine;
    g.LineStartAsm.push_back(emptied ? 0 : outputLine);
  }
}

namespace {
std::string WithExtension(std::string name, const char* ext) {
  size_t dot = name.rfind('.');
  size_t sep = name.find_last_of("\\/:");
  // A dot counts only after the last separator: "A.B\PROG" keeps its directory and becomes
  // "A.B\PROG.DBG".
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) name.erase(dot);
  return name + ext;
}
}  // namespace

std::string DebugFileName() { return WithExtension(g.AsmFile, ".DBG"); }

std::string SymbolFileName() { return WithExtension(g.ExeFile, ".ELF"); }

std::string LineFileName() { return WorkFile("lines.dbg"); }

void WriteLineFile() {
  host::LineWriter out;
  if (!out.Open(LineFileName()))
    InternalError("cannot create the work file lines.dbg: " + host::ErrnoText());
  out.Line(Record({"ORVIK-DEBUG", "1"}));
  const std::string file = host::HostPath(g.BasFile);
  for (size_t i = 0; i < g.LineStartAsm.size(); ++i)
    if (g.LineStartAsm[i] > 0)
      out.Line(Record({"line", "@" + Num(g.LineStartAsm[i]), file, Num(g.LineStarts[i].second)}));
  WriteSubs(out);
  out.Line(Record({"end", "@" + Num(g.CodeEndAsm)}));
  if (!out.Close()) InternalError("cannot write the work file lines.dbg");
}

void WriteDebugFile() {
  host::LineWriter out;
  if (!out.Open(host::HostPath(DebugFileName())))
    InternalError("cannot create the debug file " + DebugFileName() + ": " + host::ErrnoText());
  out.Line(Record({"ORVIK-DEBUG", "1"}));
  // The source file as it lies on the disk (its real case), which a debugger
  // matches against the file it is asked for.
  const std::string file = host::HostPath(g.BasFile);
  for (int line : g.LabelledLines) out.Line(Record({"line", LineLabel(line), file, Num(line)}));
  for (size_t i = 0; i < g.StackLabels.size(); ++i)
    out.Line(Record({"stack", std::string(kLineLabelPrefix) + "Stack" + Num(static_cast<int>(i)),
                     Num(g.StackLabels[i])}));
  WriteNames(out);
  for (int i = 0; i < g.LabelCount; ++i)
    out.Line(Record({"label", NameKey(g.LabelTable[i]), "Label" + Num(i)}));
  WriteSubs(out);
  if (!out.Close()) InternalError("cannot write the debug file " + DebugFileName());
}
