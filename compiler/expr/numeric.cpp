// The numeric expression compiler. An expression is read word by word, left
// to right, with no operator precedence: every operator applies to the value
// computed so far and the next operand. The value ends in EAX (32-bit code)
// or AX (16-bit code); EBX, ECX, EDX and the flags may change.
#include "expr/numeric.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "data/objects.h"
#include "expr/strings.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"

namespace {
enum Operator {
  kNoOp = 0, kAdd, kSub, kDiv, kMul, kMod, kShl, kShr, kAnd, kXor, kOr, kNot, kRor, kRol,
};

struct NumericWord;

std::string Num(int n) { return std::to_string(n); }

// The working state of one CompileNumeric call.
struct Numeric {
  std::string r;        // register prefix: "E" for 32-bit code, "" for 16-bit
  bool wide = false;    // 32-bit code
  int width = 4;        // the width asked for, passed on to sub-expressions
  bool loaded = false;  // an operator word or a first literal has been read
  int op = kNoOp;       // the last operator word read

  const char* Acc() const { return wide ? "EAX" : "AX"; }
  const char* Opnd() const { return wide ? "EBX" : "BX"; }

  // Applies the pending operator to the accumulator and the operand.
  void Apply(std::string_view operand) const {
    const char* acc = Acc();
    const bool reg = operand == "BX" || operand == "EBX";
    switch (op) {
      case kAdd: EmitCodeOf("ADD ", acc, ", ", operand); break;
      case kSub: EmitCodeOf("SUB ", acc, ", ", operand); break;
      case kDiv:
        EmitCode(wide ? "CDQ" : "CWD");
        EmitCodeOf("IDIV ", operand);
        break;
      case kMul:
        EmitCode("XOR EDX, EDX");
        EmitCodeOf("IMUL ", operand);
        break;
      case kMod:
        EmitCode(wide ? "CDQ" : "CWD");
        EmitCodeOf("IDIV ", operand);
        EmitCodeOf("MOV ", acc, ", ", wide ? "EDX" : "DX");
        break;
      case kShl: case kShr: case kRor: case kRol: {
        static const char* const kNames[] = {"SHL ", "SHR ", "ROR ", "ROL "};
        const char* name = kNames[op == kShl ? 0 : op == kShr ? 1 : op == kRor ? 2 : 3];
        if (reg) {
          EmitCode("MOV ECX, EBX");  // the count of a shift is a number or CL
          EmitCodeOf(name, acc, ", CL");
        } else {
          EmitCodeOf(name, acc, ", ", operand);
        }
        break;
      }
      case kAnd: EmitCodeOf("AND ", acc, ", ", operand); break;
      case kXor: EmitCodeOf("XOR ", acc, ", ", operand); break;
      case kOr: EmitCodeOf("OR ", acc, ", ", operand); break;
      case kNot:
        EmitCodeOf("MOV ", acc, ", ", operand);
        EmitCodeOf("NOT ", acc);
        break;
      default: break;
    }
  }
  bool Divides() const { return op == kDiv || op == kMul || op == kMod; }

  // "PUSH EAX" at the start of a function that runs while a value is held.
  void Save() const {
    if (loaded) EmitPush("EAX");
  }
  // The end of such a function: its result to EBX, the held value back.
  void Result() const {
    if (!loaded) return;
    EmitCode("MOV EBX, EAX");
    EmitPop("EAX");
  }
  // The end of a function whose result is in EBX.
  void ResultInEbx() const {
    if (loaded)
      EmitPop("EAX");
    else
      EmitCode("MOV EAX, EBX");
  }

  void Word(const std::string& w, const std::string& inner);
  void Literal(const std::string& w);
  void Operand(ObjectRef obj);
  void SubExpression(const std::string& w);
  void Element(const std::string& w, const std::string& inner);
  void Function(const NumericWord& f, const std::string& inner);
  void Plain(const NumericWord& f, const std::string& inner);
  // The functions whose code is not a plain row of the table
  void Rnd(const NumericWord&, const std::string& inner);
  void Asc(const NumericWord&, const std::string& inner);
  void Len(const NumericWord&, const std::string& inner);
  void Point(const NumericWord&, const std::string& inner);
  void VarPtr(const NumericWord&, const std::string& inner);
  void Lof(const NumericWord&, const std::string& inner);
  void Val(const NumericWord&, const std::string& inner);
  void ScreenLimit(const NumericWord& f, const std::string&);
};

// number -> the word as written, loaded or used as the operand
void Numeric::Literal(const std::string& w) {
  if (!loaded) {
    EmitCodeOf("MOV ", Acc(), ",", w);
    loaded = true;
    return;
  }
  if (Divides()) {
    EmitCodeOf("MOV ", Opnd(), ",", w);
    Apply(Opnd());
  } else {
    Apply(w);
  }
}

// long, integer or constant
void Numeric::Operand(ObjectRef obj) {
  const char* x = loaded ? "BX" : "AX";
  const std::string n = Num(obj.number);
  switch (obj.kind) {
    case kLong:
      EmitCodeOf("MOV E", x, ", [LongVar", n, "]");
      Apply(Opnd());
      return;
    case kInteger:
      if (wide)
        EmitCodeOf("MOVSX E", x, ", WORD [IntVar", n, "]");
      else
        EmitCodeOf("MOV ", x, ", [IntVar", n, "]");
      Apply(Opnd());
      return;
    default: {
      const std::string v = NumText(ConstantValue(obj.number));
      if (Divides()) {
        EmitCodeOf("MOV ", r, x, ",", v);
        Apply(Opnd());
      } else if (loaded) {
        Apply(v);
      } else {
        EmitCodeOf("MOV ", Acc(), ",", v);
        Apply(Acc());
      }
    }
  }
}

// (words) -> the text up to the first ")"; parentheses do not nest
void Numeric::SubExpression(const std::string& w) {
  std::string text;
  if (w.size() >= 2 && w.back() == ')' &&
      w.find_first_of("()", 1) == w.size() - 1) {
    text = w.substr(1, w.size() - 2);  // a sub-expression written as one word: (5)
  } else {
    text = w.substr(1);
    for (;;) {
      int c = NextChar();
      if (c == kEof) ReportError(7);
      if (c == ')') break;
      text.push_back(static_cast<char>(c));
    }
  }
  if (!loaded) {
    CompileNumeric(text, width);
    return;
  }
  EmitPush(Acc());
  CompileNumeric(text, width);
  EmitCodeOf("MOV ", Opnd(), ", ", Acc());
  EmitPop(Acc());
  Apply(Opnd());
}

// array(index)
void Numeric::Element(const std::string& w, const std::string& inner) {
  ObjectRef obj = LookupObject(std::string_view(w));
  if (obj.kind != kArray) ReportError(4);
  int type = ArrayElementType(w);
  const std::string n = Num(obj.number);
  if (loaded) EmitPush(Acc());
  CompileNumeric(inner, 4);
  if (type == 2) EmitCode("SHL EAX, 1");
  if (type == 4) EmitCode("SHL EAX, 2");
  EmitCode("ADD EAX, [ArrayOffset" + n + "]");
  if (type == 4) {
    EmitCode("MOV EBX, [EAX]");
  } else if (type == 2 && wide) {
    EmitCode("MOVSX EBX, WORD [EAX]");
  } else {
    EmitCode("XOR EBX, EBX");
    EmitCode(type == 2 ? "MOV BX, [EAX]" : "MOV BL, [EAX]");
  }
  if (loaded) {
    EmitPop(Acc());
    Apply(Opnd());
  } else {
    EmitCodeOf("MOV ", Acc(), ", ", Opnd());
  }
}

// ASC(s) or ASC(s, p): the code of the first character, or of the one at p
void Numeric::Asc(const NumericWord&, const std::string& inner) {
  std::string s, p;
  {
    LineScope line(inner);
    s = ReadArgument(0);
    p = ReadArgument(0);
  }
  Save();
  TempSlot slot = StringAddressOf(s);
  if (p != "eof") {
    EmitPush("EAX");
    CompileNumeric(p, 4);
    EmitPop("EBX");
    EmitCode("ADD EBX, EAX");
    EmitCode("DEC EBX");
    EmitCode("MOV EAX, EBX");
  }
  EmitCode("XOR EBX, EBX");
  EmitCode("MOV BL, [EAX+4]");
  ResultInEbx();
  ReleaseTemp(slot);
}

// LEN(s): s is built in a slot of its own, whose address stays in EAX
void Numeric::Len(const NumericWord&, const std::string& inner) {
  Save();
  TakeTempSlot();
  CompileString(inner, 2);
  if (loaded) {
    EmitCode("MOV EBX, [EAX]");
    EmitPop("EAX");
  } else {
    EmitCode("MOV EAX, [EAX]");
  }
  EmitCode("DEC word [curtmp]");
}

// POINT(x, y)
void Numeric::Point(const NumericWord&, const std::string& inner) {
  std::string x, y;
  {
    LineScope line(inner);
    x = ReadArgument(0);
    y = ReadArgument(0);
  }
  if (x == "eof" || y == "eof") ReportError(1);
  Save();
  CompileNumeric(y, 4);
  EmitPush("EAX");
  CompileNumeric(x, 4);
  EmitPop("EBX");
  EmitCode("CALL NEAR Point");
  Result();
}

// VARPTR(v) or SADD(v): the address of a variable, an array or a string
void Numeric::VarPtr(const NumericWord&, const std::string& inner) {
  const std::string x = loaded ? "EBX" : "EAX";
  std::string index, v;
  {
    LineScope line(inner);
    v = ReadWord(index);
  }
  ObjectRef obj = LookupObject(std::string_view(v));
  const std::string n = Num(obj.number);
  if (index.empty()) {
    switch (obj.kind) {
      case kInteger: EmitCode("MOV " + x + ", IntVar" + n); break;
      case kLong: EmitCode("MOV " + x + ", LongVar" + n); break;
      case kArray: EmitCode("MOV " + x + ", [ArrayOffset" + n + "]"); break;
      case kString: EmitCode("MOV " + x + ", [StringOffset" + n + "]"); break;
      default: break;
    }
    return;
  }
  if (obj.kind == kArray) {
    int type = ArrayElementType(v);
    Save();
    CompileNumeric(index, 4);
    if (type == 2) EmitCode("SHL EAX, 1");
    if (type == 4) EmitCode("SHL EAX, 2");
    EmitCode("ADD EAX, [ArrayOffset" + n + "]");
    Result();
  } else if (obj.kind == kString) {
    if (StringArrayFlag(v) != 1) {
      EmitCode("MOV " + x + ", [StringOffset" + n + "]");
      return;
    }
    Save();
    CompileNumeric(index, 4);
    EmitCode("MOV EBX, [StringMax" + n + "]");
    EmitCode("MUL EBX");
    EmitCode("ADD EAX, [StringOffset" + n + "]");
    Result();
  }
}

// RND(n): n is compiled 16-bit, with the upper half of EAX cleared first
void Numeric::Rnd(const NumericWord&, const std::string& inner) {
  Save();
  if (wide) EmitCode("XOR EAX, EAX");
  CompileNumeric(inner, 2);
  EmitCode("CALL NEAR RND");
  Result();
}

// LOF(channel)
void Numeric::Lof(const NumericWord&, const std::string& inner) {
  Save();
  CompileNumeric(inner, 4);
  EmitCode("CALL Lof");
  if (loaded)
    EmitPop("Eax");
  else
    EmitCode("MOV EAX, EBX");
}

// VAL(s)
void Numeric::Val(const NumericWord&, const std::string& inner) {
  Save();
  TempSlot slot = StringAddressOf(inner);
  EmitCode("MOV EBX, EAX");
  EmitCode("CALL NEAR Val");
  Result();
  ReleaseTemp(slot);
}

// How a word of the table takes part in an expression.
enum class Use : char {
  kOperator,  // joins the value so far and the next operand
  kFunction,  // name(argument)
  kValue,     // a function without argument, written as a bare word
  kNone,      // compiles as nothing of its own; it only marks an expression as numeric
};

// Where a plain function leaves its value: in EAX (Numeric::Result moves it
// to EBX when a value is held), or in EBX (Numeric::ResultInEbx).
enum class Result : char { kEax, kEbx };

// One word of the numeric expressions. A plain function is compiled as: the
// line before (if any), the held value saved, the argument's code (kFunction
// only), the lines of the row, the result handed over; a function with code
// of its own names the member that compiles it.
struct NumericWord {
  const char* name;                 // upper case
  Use use;
  int op;                           // kOperator: the operator code
  void (Numeric::*compile)(const NumericWord&, const std::string&);  // nullptr: plain
  const char* before;               // plain: a line before the held value is saved
  const char* lines[4];             // plain: the lines after the argument's code
  Result result;                    // plain: where the value is left
  bool marksNumeric;                // as the first word of a text, ExpressionKind takes the
                                    // text as numeric even where a string has this name
};

constexpr auto kPlain = nullptr;
constexpr bool kMarks = true, kOnly = false;

// The rows are in the order in which the editors' word list (-words) gives
// the words that are functions.
const NumericWord kNumericWords[] = {
    // operators
    {"+", Use::kOperator, kAdd, kPlain, nullptr, {}, Result::kEax, kOnly},
    {"-", Use::kOperator, kSub, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"/", Use::kOperator, kDiv, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"\\", Use::kOperator, kDiv, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"*", Use::kOperator, kMul, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"ROR", Use::kOperator, kRor, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"ROL", Use::kOperator, kRol, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"MOD", Use::kOperator, kMod, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"<<", Use::kOperator, kShl, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"SHL", Use::kOperator, kShl, kPlain, nullptr, {}, Result::kEax, kMarks},
    {">>", Use::kOperator, kShr, kPlain, nullptr, {}, Result::kEax, kMarks},
    {"SHR", Use::kOperator, kShr, kPlain, nullptr, {}, Result::kEax, kOnly},
    {"AND", Use::kOperator, kAnd, kPlain, nullptr, {}, Result::kEax, kOnly},
    {"XOR", Use::kOperator, kXor, kPlain, nullptr, {}, Result::kEax, kOnly},
    {"OR", Use::kOperator, kOr, kPlain, nullptr, {}, Result::kEax, kOnly},
    {"NOT", Use::kOperator, kNot, kPlain, nullptr, {}, Result::kEax, kOnly},
    // a word with no code of its own: an expression that begins with it is
    // numeric, and compiling it finds no such object (error 6)
    {"INPUT", Use::kNone, 0, kPlain, nullptr, {}, Result::kEax, kMarks},
    // functions of one argument
    {"LEN", Use::kFunction, 0, &Numeric::Len, nullptr, {}, Result::kEax, kMarks},
    {"ASC", Use::kFunction, 0, &Numeric::Asc, nullptr, {}, Result::kEax, kMarks},
    {"ABS", Use::kFunction, 0, kPlain, nullptr, {"CALL NEAR $ABS"}, Result::kEax, kMarks},
    {"SGN", Use::kFunction, 0, kPlain, nullptr, {"CALL NEAR SGN"}, Result::kEax, kMarks},
    {"RND", Use::kFunction, 0, &Numeric::Rnd, nullptr, {}, Result::kEax, kMarks},
    {"POINT", Use::kFunction, 0, &Numeric::Point, nullptr, {}, Result::kEax, kMarks},
    {"VARPTR", Use::kFunction, 0, &Numeric::VarPtr, nullptr, {}, Result::kEax, kMarks},
    {"SADD", Use::kFunction, 0, &Numeric::VarPtr, nullptr, {}, Result::kEax, kOnly},
    {"SEEK", Use::kFunction, 0, kPlain, nullptr,
     {"SHL EAX, 2", "ADD EAX, filepos", "MOV EBX, [EAX]", "INC EBX"}, Result::kEbx, kMarks},
    {"LOF", Use::kFunction, 0, &Numeric::Lof, nullptr, {}, Result::kEax, kMarks},
    {"GETVECT", Use::kFunction, 0, kPlain, nullptr, {"CALL GetVect"}, Result::kEax, kMarks},
    {"PEEK", Use::kFunction, 0, kPlain, nullptr, {"XOR EBX, EBX", "MOV BL, [EAX]"}, Result::kEbx,
     kMarks},
    {"PEEKW", Use::kFunction, 0, kPlain, nullptr, {"XOR EBX, EBX", "MOV BX, [EAX]"}, Result::kEbx,
     kMarks},
    {"PEEKD", Use::kFunction, 0, kPlain, nullptr, {"MOV EBX, [EAX]"}, Result::kEbx, kMarks},
    {"INP", Use::kFunction, 0, kPlain, nullptr, {"MOV EDX, EAX", "MOV EAX, 0", "IN AL, DX"},
     Result::kEax, kMarks},
    {"INPW", Use::kFunction, 0, kPlain, nullptr, {"MOV EDX, EAX", "MOV EAX, 0", "IN AX, DX"},
     Result::kEax, kMarks},
    {"INPD", Use::kFunction, 0, kPlain, nullptr, {"MOV EDX, EAX", "IN EAX, DX"}, Result::kEax,
     kMarks},
    {"VAL", Use::kFunction, 0, &Numeric::Val, nullptr, {}, Result::kEax, kMarks},
    // functions without argument
    {"INKEY", Use::kValue, 0, kPlain, nullptr, {"CALL NEAR Inkey"}, Result::kEax, kOnly},
    {"TIMER", Use::kValue, 0, kPlain, nullptr, {"CALL NEAR Timer"}, Result::kEax, kMarks},
    {"GETMAXX", Use::kValue, 0, &Numeric::ScreenLimit, nullptr, {"[maxx]"}, Result::kEax, kMarks},
    {"GETMAXY", Use::kValue, 0, &Numeric::ScreenLimit, nullptr, {"[maxy]"}, Result::kEax, kMarks},
    {"MOUSER", Use::kValue, 0, kPlain, "MOV EBX, 0",
     {"Call Mousebutton", "AND BX, 2", "SHR BX, 1"}, Result::kEbx, kMarks},
    {"MOUSEL", Use::kValue, 0, kPlain, "MOV EBX, 0", {"Call Mousebutton", "AND BX, 1"},
     Result::kEbx, kMarks},
    {"MOUSEX", Use::kValue, 0, kPlain, "MOV EBX, 0", {"CALL Getmousex"}, Result::kEbx, kMarks},
    {"MOUSEY", Use::kValue, 0, kPlain, "MOV EBX, 0", {"CALL Getmousey"}, Result::kEbx, kMarks},
    {"MOUSEEXIST", Use::kValue, 0, kPlain, nullptr, {"MOV EAX, 0", "INT 33h"}, Result::kEax,
     kMarks},
};

// The row of an upper-case word, or nullptr: one look-up tells the common
// word, a variable, from the operators and functions.
const NumericWord* FindWord(const std::string& upper) {
  static const std::unordered_map<std::string_view, const NumericWord*> index = [] {
    std::unordered_map<std::string_view, const NumericWord*> m;
    for (const NumericWord& f : kNumericWords) m.emplace(f.name, &f);
    return m;
  }();
  auto it = index.find(upper);
  return it == index.end() ? nullptr : it->second;
}

// GETMAXX, GETMAXY: the cell of the row, read into EBX when a value is
// held, else into EAX
void Numeric::ScreenLimit(const NumericWord& f, const std::string&) {
  EmitCodeOf(loaded ? "mov ebx, " : "mov eax, ", f.lines[0]);
}

// A plain row: its line before, the held value saved, the argument's code,
// its lines, and the result handed over as the row says.
void Numeric::Plain(const NumericWord& f, const std::string& inner) {
  if (f.before) EmitCode(f.before);
  Save();
  if (f.use == Use::kFunction) CompileNumeric(inner, 4);
  for (const char* line : f.lines)
    if (line) EmitCode(line);
  if (f.result == Result::kEbx)
    ResultInEbx();
  else
    Result();
}

// A function of the table; its value ends as the operand of the pending
// operator (or in the accumulator when none is held).
void Numeric::Function(const NumericWord& f, const std::string& inner) {
  if (f.compile)
    (this->*f.compile)(f, inner);
  else
    Plain(f, inner);
  Apply(Opnd());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One word of the expression, with its parenthesised text.
void Numeric::Word(const std::string& w, const std::string& inner) {
  if (!inner.empty()) {
    if (w == "(") ReportError(7);  // a group that opens with a group: ((a - 1) * 2)
    const NumericWord* f = FindWord(Upper(w));
    if (f && f->use == Use::kFunction)
      Function(*f, inner);
    else
      Element(w, inner);
    return;
  }
  if (IsDigit(w[0])) return Literal(w);
  if (const NumericWord* f = FindWord(Upper(w))) {
    if (f->use == Use::kValue) return Function(*f, inner);
    if (f->use == Use::kOperator) {
      op = f->op;
      loaded = true;
      return;
    }
  }
  if (w[0] == '(') return SubExpression(w);
  ObjectRef obj = LookupObject(std::string_view(w));
  if (obj.kind == kLong || obj.kind == kInteger || obj.kind == kConstant) return Operand(obj);
  if (w[0] == '+' || w[0] == '-') return Literal(w);
  ReportError(6);
}

const char* const kStringFunctions[] = {"str$", "chr$", "mid$", "inkey$", "command$",
                                        "getexepath$", "ucase$", "lcase$", "space$", "string$"};

// expression -> operand { operator operand }, read from the current line
void CompileWords(int width) {
  Numeric e;
  e.width = width;
  e.wide = width == 4;
  e.r = e.wide ? "E" : "";
  std::string inner;
  for (;;) {
    std::string w = ReadWord(inner);
    if (w == "eof") return;
    e.Word(w, inner);
  }
}
}  // namespace

// An expression is one value: a comma outside parentheses and literals (a
// second index, a second bound, a second argument) is error 1.
void RefuseSecondValue() {
  int depth = 0;
  for (int i = g.LinePos + 1; i <= g.LineEnd; ++i) {
    if (InLiteralAt(i)) continue;
    const char c = g.SourceLine[i - 1];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) ReportError(1);
  }
}

void CompileNumeric(std::string_view text, int width) {
  LineScope line{std::string(text)};
  RefuseSecondValue();
  CompileWords(width);
}

void CompileNumericRest(int width) {
  PosScope keep;
  RefuseSecondValue();
  CompileWords(width);
}

int ExpressionKind(std::string_view text) {
  LineScope line{std::string(text)};
  std::string inner, w;
  do {
    w = ReadWord(inner);
  } while (w == "+");
  if (w == "eof") return 5;
  const NumericWord* f = FindWord(Upper(w));
  if (f && f->marksNumeric) return 5;
  const std::string lower = Lower(w);
  for (const char* word : kStringFunctions)
    if (lower == word) return 3;
  if (w[0] == '"') return 3;
  return LookupObject(std::string_view(w)).kind == kString ? 3 : 5;
}

void ForEachFunctionWord(void (*each)(const char* word, bool yieldsString)) {
  // The words spelt with letters that mark a text as numeric: the functions
  // and the operators such as MOD.
  for (const NumericWord& f : kNumericWords)
    if (f.marksNumeric && f.name[0] >= 'A' && f.name[0] <= 'Z') each(Lower(f.name).c_str(), false);
  for (const char* word : kStringFunctions) each(word, true);
}
