// The main pass: reads fixedbas.bas line by line, writes each statement as a
// comment line, and routes it by its first word to the handler that compiles
// it. Labels, raw assembler lines (first word begins with "."), inline
// assembler blocks and the END IFs of single-line IFs are handled here.
#include <unordered_map>
#include <vector>

#include "data/objects.h"
#include "frontend/debug_info.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/passes.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "host/files.h"
#include "statements/handlers.h"

namespace {
using Handler = void (*)(int, int);

struct Keyword {
  const char* word;
  Handler handler;
  int a, b;
};

void CompileSubLabel(int, int) { EmitCode("Sub" + std::to_string(g.SubNumber++) + ":"); }
void CompileDeclare(int, int) {}
void CompileMouseShow(int, int) { EmitCode("Call NEAR Mouseshow"); }
void CompileMouseHide(int, int) { EmitCode("Call NEAR Mousehide"); }
void CompileReturn(int, int) { EmitCode("RET"); }
void CompileClearKeyBuffer(int, int) { EmitCode("CALL ClearKeyBuffer"); }
void CompileAsmBlock(int, int);
void CompileIfLine(int, int);

// The keyword table, in the order of comparison. A handler of a later
// statement family is added here and nowhere else.
const Keyword kKeywords[] = {
    {"sub", CompileSubLabel, 0, 0},
    {"declare", CompileDeclare, 0, 0},
    {"setstring", CompileSetString, 0, 0},
    {"dim", CompileDim, 0, 0},
    {"dims", CompileDim, 0, 0},
    {"dimstr", CompileDim, 0, 0},
    {"dimi", CompileDim, 0, 0},
    {"dimint", CompileDim, 0, 0},
    {"dimlong", CompileDim, 0, 0},
    {"diml", CompileDim, 0, 0},
    {"redim", CompileRedim, 0, 0},
    {"const", CompileConst, 0, 0},
    {"out", CompileOut, 5, 0},
    {"outw", CompileOut, 2, 0},
    {"outd", CompileOut, 4, 0},
    {"poke", CompilePoke, 5, 0},
    {"pokew", CompilePoke, 2, 0},
    {"poked", CompilePoke, 4, 0},
    {"memcopy", CompileMemCopy, 5, 0},
    {"memcopyw", CompileMemCopy, 2, 0},
    {"memcopyd", CompileMemCopy, 4, 0},
    {"memfill", CompileMemFill, 5, 0},
    {"memfillw", CompileMemFill, 2, 0},
    {"memfilld", CompileMemFill, 4, 0},
    {"setvect", CompileSetVect, 0, 0},
    {"open", CompileOpen, 0, 0},
    {"close", CompileClose, 0, 0},
    {"get", CompileGetPut, 1, 0},
    {"put", CompileGetPut, 2, 0},
    {"xget", CompileGetPut, 1, 1},
    {"xput", CompileGetPut, 2, 1},
    {"kill", CompileFileCommand, 1, 0},
    {"mkdir", CompileFileCommand, 2, 0},
    {"chdir", CompileFileCommand, 3, 0},
    {"killdir", CompileFileCommand, 4, 0},
    {"shell", CompileShell, 0, 0},
    {"mouseshow", CompileMouseShow, 0, 0},
    {"mousehide", CompileMouseHide, 0, 0},
    {"exit", CompileExit, 0, 0},
    {"do", CompileDo, 0, 0},
    {"loop", CompileLoop, 0, 0},
    {"for", CompileFor, 0, 0},
    {"next", CompileNext, 0, 0},
    {"if", CompileIfLine, 0, 0},
    {"else", CompileElse, 0, 0},
    {"end", CompileEnd, 0, 0},
    {"gosub", CompileGosub, 0, 0},
    {"goto", CompileGoto, 0, 0},
    {"ret", CompileReturn, 0, 0},
    {"return", CompileReturn, 0, 0},
    {"pset", CompilePset, 0, 0},
    {"screen", CompileScreen, 0, 0},
    {"setcol", CompileSetCol, 0, 0},
    {"line", CompileLine, 0, 0},
    {"fillbox", CompileBox, 1, 0},
    {"box", CompileBox, 2, 0},
    {"hline", CompileStraightLine, 1, 0},
    {"vline", CompileStraightLine, 2, 0},
    {"setclip", CompileSetClip, 0, 0},
    {"setvoffs", CompileSetVoffs, 0, 0},
    {"vget", CompileVGet, 0, 0},
    {"vsput", CompileVPut, 2, 0},
    {"vput", CompileVPut, 1, 0},
    {"settranscolor", CompileSetTransColor, 0, 0},
    {"print", CompilePrint, 0, 0},
    {"cls", CompileCls, 0, 0},
    {"color", CompileColor, 0, 0},
    {"locate", CompileLocate, 0, 0},
    {"clearkeybuffer", CompileClearKeyBuffer, 0, 0},
    {"waitkey", CompileWaitKey, 0, 0},
    {"asm", CompileAsmBlock, 0, 0},
    {"sleep", CompileWaitKey, 0, 0},
    {"randomize", CompileRandomize, 0, 0},
};

const Keyword* FindKeyword(const std::string& lowerWord) {
  static const std::unordered_map<std::string, const Keyword*> index = [] {
    std::unordered_map<std::string, const Keyword*> m;
    for (const Keyword& k : kKeywords) m.emplace(k.word, &k);
    return m;
  }();
  auto it = index.find(lowerWord);
  return it == index.end() ? nullptr : it->second;
}

// ASM ... END ASM | ENDASM | }: the lines between are copied unchanged; a
// block that is never closed is error 99 at its ASM line
void CompileAsmBlock(int, int) {
  int openLine = ReportedLine();
  std::string openText = g.SourceLine;
  for (;;) {
    if (!NextWorkLine()) ReportErrorAt(99, openLine, openText);
    std::string word = Lower(ReadWord());
    if (word == "endasm" || word == "}") break;
    if (word == "end" && Lower(ReadWord()) == "asm") break;
    RawAssemblerLine(g.SourceLine);
    EmitRawCode(g.SourceLine);
  }
  EmitCode("; } End Asm");
}

// The connective AND or OR that joins two equality tests becomes the
// operator "&" or "|" of the IF compiler: IF a = 1 AND b = 2 THEN becomes
// IF a = 1 & b = 2 THEN. A connective inside a literal stays as it is.
void RewriteConditions() {
  PosScope keep;
  for (;;) {
    int b = g.LinePos;
    std::string w = ReadWord();
    if (w == "eof") break;
    std::string lw = Lower(w);
    if ((lw != "and" && lw != "or") || InLiteralAt(g.LinePos)) continue;
    int a = g.LinePos;
    if (Lower(ReadWord()) == "not") ReadWord();
    if (ReadWord() != "=") continue;
    int pos = g.LinePos;
    std::string rest = static_cast<size_t>(a + 1) < g.SourceLine.size()
                           ? g.SourceLine.substr(static_cast<size_t>(a + 1))
                           : std::string();
    SetSourceLine(g.SourceLine.substr(0, static_cast<size_t>(b)) + (lw == "and" ? " & " : " | ") +
                  rest);
    g.LinePos = pos;
  }
}

// IF condition THEN [statement]
void CompileIfLine(int, int) {
  RewriteConditions();
  CompileIf(0, 0);
}

// True when the character at pos (1-based; outside the line counts too)
// cannot belong to a word, so that "eof" beside it is a word of its own;
// after: the character follows the word, where a ":" makes it a label.
bool EndsWord(int pos, bool after) {
  if (pos < 1 || pos > g.LineEnd) return true;
  const char c = g.SourceLine[pos - 1];
  if (IsSeparator(static_cast<unsigned char>(c)) || c == ',') return true;
  if (after && c == ':') return true;
  return c == '(' || c == ')' || c == '=' || c == '<' || c == '>' || c == '&' || c == '|';
}

// The readers give the text "eof" for the end of a line, so a name spelled
// eof would be read as the end of its statement: a line that uses it
// outside a literal is error 2. Raw assembler lines are the user's own text.
void RefuseEndMarkerName() {
  {
    PosScope keep;
    std::string first = ReadWord();
    if (first != "eof" && first.back() == ':') first = ReadWord();
    if (first != "eof" && first[0] == '.') return;
  }
  for (int i = 1; i + 2 <= g.LineEnd; ++i) {
    if (InLiteralAt(i) || g.SourceLine.compare(i - 1, 3, "eof") != 0) continue;
    if (EndsWord(i - 1, false) && EndsWord(i + 3, true)) ReportError(2);
  }
}

// Statements after END SUB that no label leads to are never run: the first
// of them is remembered for a warning at the end of the main pass.
void NoteUnreached(const std::string& lowerWord) {
  if (lowerWord == "sub") g.AfterEndSub = false;
  if (!g.AfterEndSub || g.UnreachedLine != 0) return;
  if (lowerWord == "sub" || lowerWord == "declare" || lowerWord == "asm") return;
  g.UnreachedLine = ReportedLine();
  g.UnreachedText = g.SourceLine;
}

// The statements of one line: labels, raw assembler, the statement itself and
// the rest of a single-line IF; then the END IFs that the line still owes.
void CompileLine() {
  RefuseEndMarkerName();
  for (;;) {
    g.ContinueLine = 0;
    g.CurrentWord = ReadWord();
    if (g.CurrentWord == "eof") break;
    if (g.CurrentWord.back() == ':') {
      DefineLabel(g.CurrentWord.substr(0, g.CurrentWord.size() - 1));
      g.AfterEndSub = false;
      g.CurrentWord = ReadWord();
      if (g.CurrentWord == "eof") break;
    }
    if (g.CurrentWord[0] == '.') {
      RawAssemblerLine(g.SourceLine);
      EmitRawCode(g.SourceLine.substr(g.SourceLine.find('.') + 1));
      break;
    }
    EmitCode(";" + g.SourceLine);
    std::string inner = g.Inner;
    NoteUnreached(Lower(g.CurrentWord));
    if (const Keyword* k = FindKeyword(Lower(g.CurrentWord))) {
      k->handler(k->a, k->b);
    } else {
      CompileAssignment(inner);
    }
    CheckStackBalanced();
    if (g.ContinueLine != 1) break;
    ++g.PendingEndIfs;
  }
  while (g.PendingEndIfs > 0) {
    --g.PendingEndIfs;
    SetSourceLine("if");  // the text that a report of the owed END IF shows
    CompileEndIf(true);
    CheckStackBalanced();
  }
}
}  // namespace

bool NextWorkLine() {
  if (g.NextWorkLine >= g.WorkLines.size()) return false;
  SetSourceLine(std::move(g.WorkLines[g.NextWorkLine++]));
  ++g.LineNumber;
  return true;
}

void CompileProgram() {
  if (!host::ReadLines(WorkFile("fixedbas.bas"), g.WorkLines))
    InternalError("cannot read the work file fixedbas.bas: " + host::ErrnoText());
  g.NextWorkLine = 0;
  if (!OpenWorkOutputs())
    InternalError("cannot create the work files Code.txt and Data.txt: " + host::ErrnoText());
  while (g.NextWorkLine < g.WorkLines.size()) {
    g.PendingEndIfs = 0;
    ShowProgress();
    NextWorkLine();
    StartLineLabel();
    if (g.SourceLine.empty()) continue;
    if (g.LineWatch) g.LineWatch(false);
    CompileLine();
    if (g.LineWatch) g.LineWatch(true);
  }
  g.WorkLines.clear();
  CheckBlocksClosed();
  for (const LabelReference& ref : g.LabelRefs)
    if (LabelNumber(ref.name) < 0) ReportErrorAt(6, ref.line, ref.text);
  if (!CloseWorkOutputs()) InternalError("cannot write the work files Code.txt and Data.txt");
  if (g.UnreachedLine != 0)
    ReportWarning("statements after END SUB are never run", g.UnreachedLine, g.UnreachedText);
}

void ForEachStatementWord(void (*each)(const char* word)) {
  for (const Keyword& k : kKeywords) each(k.word);
}
