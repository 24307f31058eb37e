// The numeric expression compiler. An expression is read word by word, left
// to right, with no operator precedence: every operator applies to the value
// computed so far and the next operand. The value ends in EAX (32-bit code)
// or AX (16-bit code); EBX, ECX, EDX and the flags may change.
#include "expr/numeric.h"

#include <string>
#include <unordered_set>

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

int OperatorCode(const std::string& upper) {
  if (upper == "+") return kAdd;
  if (upper == "-") return kSub;
  if (upper == "/" || upper == "\\") return kDiv;
  if (upper == "*") return kMul;
  if (upper == "MOD") return kMod;
  if (upper == "<<" || upper == "SHL") return kShl;
  if (upper == ">>" || upper == "SHR") return kShr;
  if (upper == "AND") return kAnd;
  if (upper == "XOR") return kXor;
  if (upper == "OR") return kOr;
  if (upper == "NOT") return kNot;
  if (upper == "ROR") return kRor;
  if (upper == "ROL") return kRol;
  return -1;
}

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

  // Applies the pending operator to the accumulator and the operand g.
  void Apply(std::string_view g) const {
    const char* acc = Acc();
    const bool reg = g == "BX" || g == "EBX";
    switch (op) {
      case kAdd: EmitCodeOf("ADD ", acc, ", ", g); break;
      case kSub: EmitCodeOf("SUB ", acc, ", ", g); break;
      case kDiv:
        EmitCode(wide ? "CDQ" : "CWD");
        EmitCodeOf("IDIV ", g);
        break;
      case kMul:
        EmitCode("XOR EDX, EDX");
        EmitCodeOf("IMUL ", g);
        break;
      case kMod:
        EmitCode(wide ? "CDQ" : "CWD");
        EmitCodeOf("IDIV ", g);
        EmitCodeOf("MOV ", acc, ", ", wide ? "EDX" : "DX");
        break;
      case kShl: case kShr: case kRor: case kRol: {
        static const char* const kNames[] = {"SHL ", "SHR ", "ROR ", "ROL "};
        const char* name = kNames[op == kShl ? 0 : op == kShr ? 1 : op == kRor ? 2 : 3];
        if (reg) {
          EmitCode("MOV ECX, EBX");  // the count of a shift is a number or CL
          EmitCodeOf(name, acc, ", CL");
        } else {
          EmitCodeOf(name, acc, ", ", g);
        }
        break;
      }
      case kAnd: EmitCodeOf("AND ", acc, ", ", g); break;
      case kXor: EmitCodeOf("XOR ", acc, ", ", g); break;
      case kOr: EmitCodeOf("OR ", acc, ", ", g); break;
      case kNot:
        EmitCodeOf("MOV ", acc, ", ", g);
        EmitCodeOf("NOT ", acc);
        break;
      default: break;
    }
  }
  bool Divides() const { return op == kDiv || op == kMul || op == kMod; }

  // "PUSH EAX" at the start of a function that runs while a value is held.
  void Save() const {
    if (loaded) EmitCode("PUSH EAX");
  }
  // The end of such a function: its result to EBX, the held value back.
  void Result() const {
    if (!loaded) return;
    EmitCode("MOV EBX, EAX");
    EmitCode("POP EAX");
  }
  // The end of a function whose result is in EBX.
  void ResultInEbx() const { EmitCode(loaded ? "POP EAX" : "MOV EAX, EBX"); }

  void Word(const std::string& w, const std::string& inner);
  void Literal(const std::string& w);
  void Operand(ObjectRef obj);
  void SubExpression(const std::string& w);
  void Element(const std::string& w, const std::string& inner);
  bool FunctionWithArgument(const std::string& upper, const std::string& inner);
  bool FunctionWithoutArgument(const std::string& upper);
  void Asc(const std::string& inner);
  void Len(const std::string& inner);
  void Point(const std::string& inner);
  void VarPtr(const std::string& inner);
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
  EmitCodeOf("PUSH ", Acc());
  CompileNumeric(text, width);
  EmitCodeOf("MOV ", Opnd(), ", ", Acc());
  EmitCodeOf("POP ", Acc());
  Apply(Opnd());
}

// array(index)
void Numeric::Element(const std::string& w, const std::string& inner) {
  ObjectRef obj = LookupObject(std::string_view(w));
  if (obj.kind != kArray) ReportError(4);
  int type = ArrayElementType(w);
  const std::string n = Num(obj.number);
  if (loaded) EmitCodeOf("PUSH ", Acc());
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
    EmitCodeOf("POP ", Acc());
    Apply(Opnd());
  } else {
    EmitCodeOf("MOV ", Acc(), ", ", Opnd());
  }
}

// ASC(s) or ASC(s, p): the code of the first character, or of the one at p
void Numeric::Asc(const std::string& inner) {
  std::string s, p;
  {
    LineScope line(inner);
    s = ReadArgument(0);
    p = ReadArgument(0);
  }
  Save();
  TempSlot slot = StringAddressOf(s);
  if (p != "eof") {
    EmitCode("PUSH EAX");
    CompileNumeric(p, 4);
    EmitCode("POP EBX");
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
void Numeric::Len(const std::string& inner) {
  Save();
  TakeTempSlot();
  CompileString(inner, 2);
  if (loaded) {
    EmitCode("MOV EBX, [EAX]");
    EmitCode("POP EAX");
  } else {
    EmitCode("MOV EAX, [EAX]");
  }
  EmitCode("DEC word [curtmp]");
}

// POINT(x, y)
void Numeric::Point(const std::string& inner) {
  std::string x, y;
  {
    LineScope line(inner);
    x = ReadArgument(0);
    y = ReadArgument(0);
  }
  if (x == "eof" || y == "eof") ReportError(1);
  Save();
  CompileNumeric(y, 4);
  EmitCode("PUSH EAX");
  CompileNumeric(x, 4);
  EmitCode("POP EBX");
  EmitCode("CALL NEAR Point");
  Result();
}

// VARPTR(v) or SADD(v): the address of a variable, an array or a string
void Numeric::VarPtr(const std::string& inner) {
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

// name(argument) for the functions of the language; false for any other name
bool Numeric::FunctionWithArgument(const std::string& u, const std::string& inner) {
  // functions of one numeric argument: save; code of the argument; ...
  auto simple = [&](std::initializer_list<const char*> lines, bool resultInEbx) {
    Save();
    CompileNumeric(inner, 4);
    for (const char* line : lines) EmitCode(line);
    if (resultInEbx) ResultInEbx(); else Result();
  };
  if (u == "ABS") simple({"CALL NEAR $ABS"}, false);
  else if (u == "SGN") simple({"CALL NEAR SGN"}, false);
  else if (u == "RND") {
    Save();
    if (wide) EmitCode("XOR EAX, EAX");
    CompileNumeric(inner, 2);
    EmitCode("CALL NEAR RND");
    Result();
  } else if (u == "ASC") Asc(inner);
  else if (u == "LEN") Len(inner);
  else if (u == "POINT") Point(inner);
  else if (u == "VARPTR" || u == "SADD") VarPtr(inner);
  else if (u == "SEEK")
    simple({"SHL EAX, 2", "ADD EAX, filepos", "MOV EBX, [EAX]", "INC EBX"}, true);
  else if (u == "LOF") {
    Save();
    CompileNumeric(inner, 4);
    EmitCode("CALL Lof");
    EmitCode(loaded ? "POP Eax" : "MOV EAX, EBX");
  } else if (u == "GETVECT") {
    Save();
    CompileNumeric(inner, 4);
    EmitCode("CALL GetVect");
    if (loaded) {
      EmitCode("MOV EBX, EAX");
      EmitCode("POP EAX");
    }
  } else if (u == "PEEK") simple({"XOR EBX, EBX", "MOV BL, [EAX]"}, true);
  else if (u == "PEEKW") simple({"XOR EBX, EBX", "MOV BX, [EAX]"}, true);
  else if (u == "PEEKD") simple({"MOV EBX, [EAX]"}, true);
  else if (u == "INP") simple({"MOV EDX, EAX", "MOV EAX, 0", "IN AL, DX"}, false);
  else if (u == "INPW") simple({"MOV EDX, EAX", "MOV EAX, 0", "IN AX, DX"}, false);
  else if (u == "INPD") simple({"MOV EDX, EAX", "IN EAX, DX"}, false);
  else if (u == "VAL") {
    Save();
    TempSlot slot = StringAddressOf(inner);
    EmitCode("MOV EBX, EAX");
    EmitCode("CALL NEAR Val");
    Result();
    ReleaseTemp(slot);
  } else {
    return false;
  }
  return true;
}

// INKEY, TIMER, GETMAXX, GETMAXY and the mouse functions
bool Numeric::FunctionWithoutArgument(const std::string& u) {
  auto mouse = [&](std::initializer_list<const char*> lines) {
    EmitCode("MOV EBX, 0");
    Save();
    for (const char* line : lines) EmitCode(line);
    ResultInEbx();
  };
  if (u == "INKEY" || u == "TIMER") {
    Save();
    EmitCode(u == "INKEY" ? "CALL NEAR Inkey" : "CALL NEAR Timer");
    Result();
  } else if (u == "GETMAXX") {
    EmitCode(loaded ? "mov ebx, [maxx]" : "mov eax, [maxx]");
  } else if (u == "GETMAXY") {
    EmitCode(loaded ? "mov ebx, [maxy]" : "mov eax, [maxy]");
  } else if (u == "MOUSEL") {
    mouse({"Call Mousebutton", "AND BX, 1"});
  } else if (u == "MOUSER") {
    mouse({"Call Mousebutton", "AND BX, 2", "SHR BX, 1"});
  } else if (u == "MOUSEX") {
    mouse({"CALL Getmousex"});
  } else if (u == "MOUSEY") {
    mouse({"CALL Getmousey"});
  } else if (u == "MOUSEEXIST") {
    Save();
    EmitCode("MOV EAX, 0");
    EmitCode("INT 33h");
    Result();
  } else {
    return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The operator words and the functions without an argument, so that the
// common word, a variable, is told from them with one look-up.
bool IsOperatorOrFunctionWord(const std::string& upper) {
  static const std::unordered_set<std::string> kWords = {
      "+", "-", "/", "\\", "*", "MOD", "<<", "SHL", ">>", "SHR", "AND", "XOR", "OR", "NOT",
      "ROR", "ROL", "INKEY", "TIMER", "GETMAXX", "GETMAXY", "MOUSEL", "MOUSER", "MOUSEX",
      "MOUSEY", "MOUSEEXIST"};
  return kWords.count(upper) != 0;
}

// One word of the expression, with its parenthesised text.
void Numeric::Word(const std::string& w, const std::string& inner) {
  if (!inner.empty()) {
    if (w == "(") ReportError(7);  // a group that opens with a group: ((a - 1) * 2)
    if (FunctionWithArgument(Upper(w), inner))
      Apply(Opnd());
    else
      Element(w, inner);
    return;
  }
  if (IsDigit(w[0])) return Literal(w);
  const std::string upper = Upper(w);
  if (IsOperatorOrFunctionWord(upper)) {
    if (FunctionWithoutArgument(upper)) return Apply(Opnd());
    int code = OperatorCode(upper);
    if (code >= 0) {
      op = code;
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

const char* const kNumericWords[] = {
    "\\", "/", "*", "-", "ror", "rol", "mod", "shl", "<<", ">>",
    "input", "len", "asc", "abs", "sgn", "rnd", "point", "varptr", "seek", "lof",
    "getvect", "peek", "peekw", "peekd", "inp", "inpw", "inpd", "val", "timer",
    "getmaxx", "getmaxy", "mouser", "mousel", "mousex", "mousey", "mouseexist"};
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
  const std::string lower = Lower(w);
  for (const char* word : kNumericWords)
    if (lower == word) return 5;
  for (const char* word : kStringFunctions)
    if (lower == word) return 3;
  if (w[0] == '"') return 3;
  return LookupObject(std::string_view(w)).kind == kString ? 3 : 5;
}

void ForEachFunctionWord(void (*each)(const char* word, bool yieldsString)) {
  for (const char* word : kNumericWords)
    if (word[0] >= 'a' && word[0] <= 'z') each(word, false);
  for (const char* word : kStringFunctions) each(word, true);
}
