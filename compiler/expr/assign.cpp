// The statements whose first word is no keyword: an assignment to a declared
// object, a call of a SUB, or else an assignment to a new variable that the
// statement declares by the suffix of its name.
#include "expr/assign.h"

#include <string>
#include <vector>

#include "data/objects.h"
#include "expr/numeric.h"
#include "expr/strings.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/passes.h"
#include "frontend/reader.h"
#include "frontend/state.h"

namespace {
std::string Num(int n) { return std::to_string(n); }

// The run-time allocation of a string with the default size, done by the
// first of the guarded statements that runs: StringOffset s is 0 until then.
void GuardedAllocation(int s, const std::string& label, const std::string* declare) {
  const std::string n = Num(s);
  EmitCode("MOV EBX, [StringOffset" + n + "]");
  EmitCode("CMP EBX, 0");
  EmitCode("JNE " + label);
  EmitCode("MOV EAX, [StringSize]");
  EmitCode("ADD EAX, 4");
  EmitCode("MOV [StringMax" + n + "], EAX");
  if (declare) DeclareObject(*declare, kString, 0);
  EmitCode("CALL NEAR AllocBlock");
  EmitCode("MOV [StringOffset" + n + "], EAX");
  EmitCode("MOV EBX, StringHandle" + n);
  EmitCode("MOV [EBX], SI");
  EmitCode("MOV [EBX+2], DI");
  EmitCode(label + ":");
}

bool DeclaredByAssignment(int s) {
  return s < static_cast<int>(g.ImplicitString.size()) && g.ImplicitString[s] != 0;
}

// name$ -> a string with the default size, allocated when the statement first runs
void DeclareImplicitString(const std::string& name) {
  int s = g.StringCount;
  GuardedAllocation(s, "SkipAlloc" + Num(s), &name);
  if (static_cast<int>(g.ImplicitString.size()) <= s) g.ImplicitString.resize(s + 1, 0);
  g.ImplicitString[s] = 1;
}

// The store of a numeric assignment: "=" stores, "=+" adds, "=-" subtracts.
std::string StoreVerb(const std::string& op) {
  if (op == "=") return "MOV ";
  if (op == "=+") return "ADD ";
  if (op == "=-") return "SUB ";
  ReportError(11);
}

// The value of the string target is built in the scratch string after the
// temporary area and then copied into the target (the target occurs in its
// own expression). "=+" keeps the target's old value.
void SelfReferencingString(int n, const std::string& inner, bool element, bool append) {
  const std::string s = Num(n);
  EmitCode("MOV EAX, [StringOffset]");
  EmitCode("ADD EAX, [TmpStringSize]");
  EmitPush("EAX");
  CompileStringRest(2);
  EmitPop("EAX");
  if (element) {
    EmitPush("EAX");
    CompileNumeric(inner, 4);
    EmitCode("MOV EBX, [StringMax" + s + "]");
    EmitCode("MUL EBX");
    EmitCode("ADD EAX, [StringOffset" + s + "]");
    EmitCode("MOV EBX, EAX");
    EmitPop("EAX");
  } else {
    EmitCode("MOV EBX, [StringOffset" + s + "]");
  }
  if (!append) EmitCode("MOV DWORD [EBX], 0");
  EmitCode("XCHG EAX, EBX");
  EmitCode("CALL MoveString");
}

// string [ (index) ] = | =+ string expression
void AssignString(int n, const std::string& name, const std::string& inner,
                  const std::string& op, bool declaredHere) {
  if (op != "=" && op != "=+") ReportError(11);
  const int mode = op == "=" ? 2 : 1;
  if (!declaredHere && DeclaredByAssignment(n))
    GuardedAllocation(n, "SkipAgain" + Num(g.SkipAgainCount++), nullptr);
  const bool element = !inner.empty() && StringArrayFlag(name) == 1;
  const bool again = FindInLine(name) != 0;
  if (again) return SelfReferencingString(n, inner, element, mode == 1);
  if (element) {
    CompileNumeric(inner, 4);
    EmitCode("MOV EBX, [StringMax" + Num(n) + "]");
    EmitCode("MUL EBX");
    EmitCode("ADD EAX, [StringOffset" + Num(n) + "]");
  } else {
    EmitCode("MOV EAX, [StringOffset" + Num(n) + "]");
  }
  CompileStringRest(mode);
}

// array(index) = | =+ | =- expression
void AssignElement(int n, const std::string& name, const std::string& inner,
                   const std::string& op) {
  if (inner.empty()) ReportError(10);
  const std::string verb = StoreVerb(op);
  const int type = ArrayElementType(name);
  CompileNumericRest(type);
  EmitPush("EAX");
  CompileNumeric(inner, 4);
  std::string reg = "AL";
  if (type == 2) {
    EmitCode("SHL EAX, 1");
    reg = "AX";
  } else if (type == 4) {
    EmitCode("SHL EAX, 2");
    reg = "EAX";
  }
  EmitCode("MOV EBX, [ArrayOffset" + Num(n) + "]");
  EmitCode("ADD EBX, EAX");
  EmitPop("EAX");
  EmitCode(verb + "[EBX], " + reg);
}

// The number of the SUB called name, or -1.
int FindSub(const std::string& name) {
  const std::string key = Lower(name);
  for (int i = 0; i < g.SubCount; ++i) {
    std::string_view field = SubRecordName(i);
    if (field.size() == key.size() && Lower(field) == key) return i;
  }
  return -1;
}

// name [argument {, argument}]: each argument is assigned to its parameter
void CallSub(int i) {
  std::string params(SubRecordParameters(i));
  std::vector<std::string> arguments;
  for (std::string a = ReadArgument(0); a != "eof"; a = ReadArgument(0)) arguments.push_back(a);
  {
    LineScope line(params);
    for (const std::string& argument : arguments) {
      std::string formal = ReadArgument(0);
      if (formal == "eof") ReportError(1);
      std::string statement = formal + " = " + argument;
      CompileStatementText(statement);
    }
  }
  EmitCode("CALL NEAR Sub" + Num(i));
}

void Assign(const std::string& inner, bool declaredHere) {
  const int p0 = g.LinePos;
  ObjectRef obj = LookupObject(g.CurrentWord);
  std::string opInner;
  const std::string op = ReadWord(opInner);
  const std::string n = Num(obj.number);
  switch (obj.kind) {
    case kLong: {
      const std::string verb = StoreVerb(op);
      CompileNumericRest(4);
      EmitCode(verb + "[LongVar" + n + "], EAX");
      return;
    }
    case kInteger: {
      const std::string verb = StoreVerb(op);
      CompileNumericRest(2);
      EmitCode(verb + "[IntVar" + n + "], AX");
      return;
    }
    case kString:
      return AssignString(obj.number, g.CurrentWord, inner, op, declaredHere);
    case kArray:
      return AssignElement(obj.number, g.CurrentWord, inner, op);
    case kConstant:
      ReportError(10);
    default:
      break;
  }
  if (!inner.empty()) ReportError(6);
  int sub = FindSub(g.CurrentWord);
  if (sub >= 0) {
    g.LinePos = p0;
    return CallSub(sub);
  }
  const char last = g.CurrentWord.back();
  if (last == '$')
    DeclareImplicitString(g.CurrentWord);
  else
    DeclareObject(g.CurrentWord, last == '%' ? kInteger : kLong, 0);
  g.LinePos = p0;
  Assign(inner, true);
}
}  // namespace

// target [(index)] = | =+ | =- expression, or sub [arguments]
void CompileAssignment(std::string inner) { Assign(inner, false); }

void CompileStatementText(std::string_view text) {
  LineScope line{std::string(text)};
  std::string inner;
  g.CurrentWord = ReadWord(inner);
  CompileAssignment(inner);
}
