// The declaration statements: DIM and its variants, REDIM, CONST and
// SETSTRING. Each enters its objects in the object tables (which write their
// declarations to Data.txt) and writes the code that sizes and allocates the
// blocks of arrays and strings at run time.
#include <cmath>
#include <cstdint>
#include <string>

#include "data/objects.h"
#include "expr/numeric.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/handlers.h"

namespace {
std::string Num(int n) { return std::to_string(n); }

// Commas separate the items of a DIM statement as blanks do, until it ends.
struct CommaSeparation {
  CommaSeparation() { SetSeparators(1); }
  ~CommaSeparation() { SetSeparators(0); }
};

// An array has one bound: DIM m(2, 3) is error 1, reported with the line.
void RequireOneBound(const std::string& bound) {
  int depth = 0;
  bool quoted = false;
  for (char c : bound) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) ReportError(1);
  }
}

// An expression of a DIM item, compiled with the comma as an ordinary character.
void CompileWithoutCommas(const std::string& text) {
  SetSeparators(0);
  CompileNumeric(text, 4);
  SetSeparators(1);
}

bool EndsWith(const std::string& name, char c) { return !name.empty() && name.back() == c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a CONST, DIMINT or DIMLONG word: a decimal number (sign,
// digits, fraction) rounded to the even neighbour at halves, or &H and hex
// digits taken as 32 bits; a word that does not begin with a number is 0.
int32_t ValueOf(const std::string& word) {
  if (word.size() > 2 && word[0] == '&' && (word[1] == 'H' || word[1] == 'h')) {
    uint32_t v = 0;
    for (size_t i = 2; i < word.size() && HexDigit(word[i]) >= 0; ++i)
      v = (v << 4) | static_cast<uint32_t>(HexDigit(word[i]));
    return static_cast<int32_t>(v);
  }
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  double v = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) v = v * 10 + (word[i] - '0');
  if (i < word.size() && word[i] == '.') {
    double scale = 0.1;
    for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, scale /= 10)
      v += (word[i] - '0') * scale;
  }
  v = std::nearbyint(negative ? -v : v);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The handle of a new block (SI, DI) stored in the object's own handle cell.
void StoreHandle(const std::string& cell) {
  EmitCode("MOV EBX, " + cell);
  EmitCode("MOV [EBX], SI");
  EmitCode("MOV [EBX+2], DI");
}

// EAX = element count -> the array's block (or its AT address)
void AllocateArray(const std::string& name, int type, const std::string* at) {
  if (type == 2) EmitCode("SHL EAX, 1");
  if (type == 4) EmitCode("SHL EAX, 2");
  DeclareObject(name, kArray, type);
  const std::string n = Num(g.ArrayCount - 1);
  if (at) {
    CompileNumeric(*at, 4);
    EmitCode("MOV [ArrayOffset" + n + "], EAX");
    return;
  }
  EmitCode("CALL NEAR AllocBlock");
  EmitCode("MOV [ArrayOffset" + n + "], EAX");
  StoreHandle("ArrayHandle" + n);
}

// The block of a string (an array when the element count is on the stack):
// sizeWord "=" reads the size expression, anything else takes the default
// size and puts the read position back to itemPos.
void AllocateString(const std::string& name, bool array, const std::string& sizeWord, int itemPos) {
  if (sizeWord == "=") {
    std::string size = ReadArgument(0);
    if (size == "eof" || size.find_first_not_of(" \t") == std::string::npos) ReportError(99);
    CompileWithoutCommas(size);
  } else {
    g.LinePos = itemPos;
    EmitCode("MOV EAX, [StringSize]");
  }
  EmitCode("ADD EAX, 4");
  EmitCode("MOV [StringMax" + Num(g.StringCount) + "], EAX");
  if (array) {
    EmitPop("EBX");
    EmitCode("MUL EBX");
  }
  DeclareObject(name, kString, array ? 1 : 0);
  const std::string n = Num(g.StringCount - 1);
  // The block of an array is told its element size (count in EBX), so that
  // the library keeps every string inside its own element.
  EmitCode(array ? "CALL NEAR AllocStrings" : "CALL NEAR AllocBlock");
  EmitCode("MOV [StringOffset" + n + "], EAX");
  StoreHandle("StringHandle" + n);
}

// name(bound) AS type, name(bound) AT address AS type
void DimArrayType(const std::string& name, const std::string* at) {
  const std::string type = Lower(ReadWord());
  if (type == "byte") return AllocateArray(name, 5, at);
  if (type == "integer") return AllocateArray(name, 2, at);
  if (type == "long") return AllocateArray(name, 4, at);
  if (type != "string") ReportError(10);
  if (ReadWord() != "*") ReportError(9);
  std::string size = ReadArgument(0);
  EmitPush("EAX");
  CompileWithoutCommas(size);
  EmitCode("ADD EAX, 4");
  EmitCode("MOV [StringMax" + Num(g.StringCount) + "], EAX");
  EmitPop("EBX");
  EmitCode("MUL EBX");
  DeclareObject(name, kString, 1);
  const std::string n = Num(g.StringCount - 1);
  EmitCode("CALL NEAR AllocStrings");
  EmitCode("MOV [StringOffset" + n + "], EAX");
  StoreHandle("StringHandle" + n);
}

// name(bound) [AS type | AT address AS type]
void DimArray(const std::string& name, const std::string& bound) {
  RequireOneBound(bound);
  CompileWithoutCommas(bound);
  EmitCode("INC EAX");
  int p = g.LinePos;
  if (Lower(ReadWord()) == "as") return DimArrayType(name, nullptr);
  g.LinePos = p;
  if (Lower(ReadWord()) == "at") {
    std::string at = ReadArgument(5);
    return DimArrayType(name, &at);
  }
  g.LinePos = p;
  if (EndsWith(name, '$')) {
    EmitPush("EAX");
    return AllocateString(name, true, "", g.LinePos);
  }
  AllocateArray(name, EndsWith(name, '%') ? 2 : 4, nullptr);
}

// name [AS INTEGER | LONG | BYTE | STRING * size]
void DimScalar(const std::string& name) {
  if (LookupObject(std::string_view(name)).kind != kNone) ReportError(2);
  int p = g.LinePos;
  if (Lower(ReadWord()) == "as") {
    const std::string type = Lower(ReadWord());
    if (type == "integer") return DeclareObject(name, kInteger, 0);
    if (type == "long") return DeclareObject(name, kLong, 0);
    if (type == "byte") return;  // no byte variables: nothing is declared
    if (type != "string") ReportError(10);
    ReadWord();  // the "*"
    return AllocateString(name, false, "=", g.LinePos);
  }
  g.LinePos = p;
  if (EndsWith(name, '%')) return DeclareObject(name, kInteger, 0);
  if (EndsWith(name, '$')) return AllocateString(name, false, "", g.LinePos);
  DeclareObject(name, kLong, 0);
}

// DIM item
void DimItem() {
  std::string bound;
  std::string name = ReadWord(bound);
  if (name == "eof") ReportError(1);
  if (!bound.empty())
    DimArray(name, bound);
  else
    DimScalar(name);
}

// DIMINT / DIMLONG item: name(bound) or name [=] value
void DimNumberItem(int type) {
  std::string bound;
  std::string name = ReadWord(bound);
  if (name == "eof") ReportError(1);
  if (!bound.empty()) {
    RequireOneBound(bound);
    CompileWithoutCommas(bound);
    EmitCode("INC EAX");
    return AllocateArray(name, type, nullptr);
  }
  if (LookupObject(std::string_view(name)).kind != kNone) ReportError(2);
  std::string value = ReadWord();
  if (value == "=") value = ReadWord();
  DeclareObject(name, type, ValueOf(value));
}

// DIMS / DIMSTR item: name[(bound)] [= size]
void DimStringItem() {
  std::string bound;
  std::string name = ReadWord(bound);
  int itemPos = g.LinePos;
  if (!bound.empty()) {
    RequireOneBound(bound);
    CompileNumeric(bound, 4);
    EmitCode("INC EAX");
    EmitPush("EAX");
  }
  if (name == "eof") ReportError(1);
  std::string sizeWord = ReadWord();
  AllocateString(name, !bound.empty(), sizeWord, itemPos);
}
}  // namespace

// DIM item {, item}; DIMI/DIMINT, DIML/DIMLONG, DIMS/DIMSTR item {, item}
void CompileDim(int, int) {
  CommaSeparation commas;
  const std::string form = Lower(g.CurrentWord);
  for (;;) {
    if (form == "dim") DimItem();
    else if (form == "dimi" || form == "dimint") DimNumberItem(kInteger);
    else if (form == "diml" || form == "dimlong") DimNumberItem(kLong);
    else DimStringItem();
    int p = g.LinePos;
    if (ReadWord() == "eof") break;
    g.LinePos = p;
  }
}

// REDIM array(bound)
void CompileRedim(int, int) {
  std::string bound;
  std::string name = ReadWord(bound);
  if (name == "eof") ReportError(1);
  ObjectRef obj = LookupObject(std::string_view(name));
  if (obj.kind == kNone) ReportError(6);
  RequireOneBound(bound);
  CompileNumeric(bound, 4);
  EmitCode("INC EAX");
  int type = ArrayElementType(name);
  if (type == 2) EmitCode("SHL EAX, 1");
  if (type == 4) EmitCode("SHL EAX, 2");
  const std::string n = Num(obj.number);
  EmitCode("mov ebx, ArrayHandle" + n);
  EmitCode("mov si, [ebx]");
  EmitCode("mov di, [ebx+2]");
  EmitCode("Call NEAR ChangeBlockSize");
  EmitCode("MOV [ArrayOffset" + n + "], EAX");
  StoreHandle("ArrayHandle" + n);
}

// CONST name = value {, name = value}   (the comma stands as a word)
void CompileConst(int, int) {
  for (;;) {
    std::string name = ReadWord();
    if (name == "eof") ReportError(99);
    if (LookupObject(std::string_view(name)).kind != kNone) ReportError(2);
    if (ReadWord() != "=") ReportError(11);
    DeclareObject(name, kConstant, ValueOf(ReadWord()));
    std::string next = ReadWord();
    if (next == "eof") return;
    if (next != ",") ReportError(99);
  }
}

// SETSTRING size
void CompileSetString(int, int) {
  std::string size = ReadArgument(0);
  if (size == "eof") ReportError(99);
  if (size.empty()) ReportError(1);
  CompileNumeric(size, 4);
  EmitCode("MOV [StringSize], EAX");
}
