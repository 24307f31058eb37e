// The passes of the optimiser over the whole compiled code: liveness of the
// registers and flags, push/pop pairs made register moves, values followed
// through registers and variables (reloads dropped, constants folded), and
// dead register writes dropped. Rules: compiler/optimise/README.md.
#include "optimise/optimise.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "optimise/instruction.h"

namespace opt {
namespace {

constexpr uint32_t kStack = (1u << ESP) | (1u << EBP);

struct Code {
  std::vector<std::string>& text;
  std::vector<Line> info;
  std::vector<uint8_t> raw;
  std::vector<uint32_t> labelLive;            // per jump-only label: what is live there
  std::vector<int> labelOf;                   // per label and jump line: its jump-only label, or -1
  std::vector<uint32_t> carried;              // per statement comment: registers read across it
  std::vector<uint32_t> carriedForGood;       // the same for reads whose load was dropped: kept
  const std::unordered_set<std::string>* jumped;  // labels jumps name (the whole code)
  const std::unordered_set<std::string>* named;   // words other lines use (calls, addresses, raw)
  bool flushAtStatements = false;             // an interrupt handler may change variables
  size_t changes = 0;                         // lines rewritten or dropped so far
};

void Set(Code& c, size_t i, std::string text) {
  if (c.text[i] != text) ++c.changes;
  c.text[i] = std::move(text);
  c.info[i] = Analyse(c.text[i], false);
}
void Drop(Code& c, size_t i) {
  if (!c.text[i].empty()) ++c.changes;
  c.text[i].clear();
  c.info[i] = Line();
}

// The next line from i on that is neither empty nor a plain comment.
size_t NextLine(const Code& c, size_t i) {
  while (i < c.info.size() &&
         (c.info[i].kind == LineKind::kEmpty || c.info[i].kind == LineKind::kComment))
    ++i;
  return i;
}

// A statement's opening comment is a point where no register or flag is
// live, unless the user's assembler follows it (which may read anything).
bool DeadPoint(const Code& c, size_t i) {
  if (c.info[i].kind != LineKind::kStatement) return false;
  size_t n = NextLine(c, i + 1);
  return n < c.info.size() && c.info[n].kind != LineKind::kRaw;
}

// The words of a line (names, numbers, registers).
template <typename Each>
void ForEachWord(const std::string& t, Each each) {
  auto word = [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.' || ch == '$' ||
           ch == '@' || ch == '?';
  };
  size_t k = 0;
  while (k < t.size()) {
    if (!word(t[k])) {
      ++k;
      continue;
    }
    size_t e = k;
    while (e < t.size() && word(t[e])) ++e;
    each(t.substr(k, e - k));
    k = e;
  }
}

// The line holds the word, in any letter case (IRETD holds no IRET).
bool HasWord(const std::string& line, const std::string& upperWord) {
  bool found = false;
  ForEachWord(line, [&](std::string w) {
    for (char& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (w == upperWord || w == upperWord + "D") found = true;
  });
  return found;
}

// A label that some line names is a place where other code arrives: a
// jump, a call, an address taken (MOV EDX, Label3), any word of the user's
// assembler or of a line the optimiser cannot read. One that only jumps
// name is "jump-only": what is live there is worked out, not assumed.
bool Referenced(const Code& c, const std::string& label) {
  return c.jumped->count(label) || c.named->count(label);
}

// Numbers the jump-only labels this piece of code defines, for liveness.
void NumberLabels(Code& c) {
  std::unordered_map<std::string, int> number;
  for (const Line& l : c.info)
    if (l.kind == LineKind::kLabel && c.jumped->count(l.target) && !c.named->count(l.target))
      number.emplace(l.target, static_cast<int>(number.size()));
  c.labelLive.assign(number.size(), 0);
  c.labelOf.assign(c.info.size(), -1);
  for (size_t i = 0; i < c.info.size(); ++i) {
    const Line& l = c.info[i];
    if (l.kind == LineKind::kLabel || (l.kind == LineKind::kOp && !l.target.empty())) {
      auto it = number.find(l.target);
      if (it != number.end()) c.labelOf[i] = it->second;
    }
  }
}

// What is live at the label line i jumps to.
uint32_t LiveAtTarget(const Code& c, size_t i) {
  int n = c.labelOf[i];
  return n < 0 ? kEverything : c.labelLive[n] | kStack;
}

// What is live before line i, given what is live after it.
uint32_t LiveBefore(const Code& c, size_t i, uint32_t after) {
  const Line& l = c.info[i];
  switch (l.kind) {
    case LineKind::kStatement:
      return DeadPoint(c, i) ? kStack | c.carried[i] | c.carriedForGood[i] : after;
    case LineKind::kRaw: return kEverything;
    case LineKind::kOp: break;
    default: return after;
  }
  switch (l.flow) {
    case Flow::kJump: return LiveAtTarget(c, i);
    case Flow::kBranch: return after | LiveAtTarget(c, i) | l.reads;
    case Flow::kNone: return (after & ~l.writes) | l.reads | kStack;
    default: return kEverything;
  }
}

// liveAfter[i]: the registers and flags that some later read may need.
// What is live at a jump-only label grows from nothing until no scan over
// the code adds to it.
std::vector<uint32_t> Liveness(Code& c) {
  std::vector<uint32_t> after(c.info.size());
  std::fill(c.labelLive.begin(), c.labelLive.end(), 0);
  bool grew = true;
  while (grew) {
    grew = false;
    uint32_t live = kEverything;
    for (size_t i = c.info.size(); i-- > 0;) {
      after[i] = live;
      live = LiveBefore(c, i, live);
      if (c.info[i].kind != LineKind::kLabel) continue;
      int n = c.labelOf[i];
      if (n >= 0 && (c.labelLive[n] | live) != c.labelLive[n]) {
        c.labelLive[n] |= live;
        grew = true;
      }
    }
  }
  return after;
}

// ---- push/pop pairs -------------------------------------------------------

// PUSH r1 ... POP r2 with nothing between that jumps, uses the stack or
// touches the register chosen: the value goes through a register instead.
void PairPushes(Code& c) {
  std::vector<uint32_t> after = Liveness(c);
  for (size_t i = 0; i < c.info.size(); ++i) {
    const Line& push = c.info[i];
    if (push.kind != LineKind::kOp || push.op != "PUSH" || push.a.kind != OperandKind::kReg32) continue;
    int r1 = push.a.reg;
    if (r1 == ESP || r1 == EBP) continue;
    uint32_t touched = 0, written = 0;
    for (size_t j = i + 1; j < c.info.size(); ++j) {
      const Line& l = c.info[j];
      if (l.kind == LineKind::kEmpty || l.kind == LineKind::kComment) continue;
      if (l.kind != LineKind::kOp || l.flow != Flow::kNone || l.op == "PUSH") break;
      if (l.op == "POP") {
        int r2 = l.a.reg;
        if (r2 == ESP || r2 == EBP) break;
        if (r1 != r2) {
          if (touched & (1u << r2)) break;
          Set(c, i, std::string("MOV ") + RegisterName(r2) + ", " + RegisterName(r1));
          Drop(c, j);
        } else if (!(written & (1u << r1))) {
          Drop(c, i);
          Drop(c, j);
        } else {
          for (int t : {EBX, ECX, EDX, ESI, EDI}) {
            if (t == r1 || (touched & (1u << t)) || (after[j] & (1u << t))) continue;
            Set(c, i, std::string("MOV ") + RegisterName(t) + ", " + RegisterName(r1));
            Set(c, j, std::string("MOV ") + RegisterName(r1) + ", " + RegisterName(t));
            break;
          }
        }
        break;
      }
      if ((l.reads | l.writes) & (1u << ESP)) break;
      touched |= l.reads | l.writes;
      written |= l.writes;
    }
  }
}

// ---- values ---------------------------------------------------------------

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The result of OP a, b on constants; false when the rule does not fold it.
bool Fold(const std::string& op, int32_t a, int32_t b, int32_t& r) {
  uint32_t ua = static_cast<uint32_t>(a);
  if (op == "ADD") r = Wrap(int64_t(a) + b);
  else if (op == "SUB") r = Wrap(int64_t(a) - b);
  else if (op == "AND") r = a & b;
  else if (op == "OR") r = a | b;
  else if (op == "XOR") r = a ^ b;
  else if (op == "IMUL") r = Wrap(int64_t(a) * b);
  else if (op == "SHL" || op == "SAL") r = (b & 31) ? Wrap(int64_t(ua) << (b & 31)) : a;
  else if (op == "SHR") r = static_cast<int32_t>(ua >> (b & 31));
  else if (op == "SAR") r = a >> (b & 31);
  else return false;
  if ((op == "SHL" || op == "SAL" || op == "SHR" || op == "SAR") && (b & 31) == 0) return false;
  return true;
}

struct Values {
  int next = 1;
  int reg[8] = {};
  int copyOf[8];
  int defined[8] = {};  // the statement (counted) in which each register was last written
  int carriedTo[8] = {};  // the last statement its value is already marked live across
  int statement = 0;
  std::unordered_map<std::string, int> var;     // tracked variable -> value
  std::unordered_map<std::string, int> imm;     // immediate as written -> value
  std::unordered_map<int, int32_t> constant;    // value -> its number, when known
  std::unordered_map<int, std::pair<int, int32_t>> low;  // value -> bits and number of its low part

  Values() { Reset(); }
  int Fresh() { return next++; }
  void Reset() {
    for (int r = 0; r < 8; ++r) {
      reg[r] = Fresh();
      copyOf[r] = kNoReg;
      defined[r] = statement;
    }
    var.clear();
  }
  int Immediate(const Operand& o) {
    std::string key = o.kind == OperandKind::kImm ? std::to_string(Wrap(o.value)) : o.text;
    auto it = imm.find(key);
    if (it != imm.end()) return it->second;
    int v = Fresh();
    imm.emplace(key, v);
    if (o.kind == OperandKind::kImm) constant[v] = Wrap(o.value);
    return v;
  }
  int OfConstant(int32_t value) {
    Operand o;
    o.kind = OperandKind::kImm;
    o.value = value;
    return Immediate(o);
  }
  bool ConstantOf(int r, int32_t& value) const {
    auto it = constant.find(reg[r]);
    if (it == constant.end()) return false;
    value = it->second;
    return true;
  }
  // The low bits (8 or 16) of register r, when known.
  bool LowOf(int r, int bits, int32_t& value) const {
    int32_t k;
    if (ConstantOf(r, k)) {
      value = k;
      return true;
    }
    auto it = low.find(reg[r]);
    if (it == low.end() || it->second.first < bits) return false;
    value = it->second.second;
    return true;
  }
  // A register other than r that holds value v, or kNoReg.
  int Holder(int v, int r) const {
    for (int t : {EAX, EBX, ECX, EDX, ESI, EDI})
      if (t != r && reg[t] == v) return t;
    return kNoReg;
  }
  void Written(int r) {
    reg[r] = Fresh();
    copyOf[r] = kNoReg;
    defined[r] = statement;
  }
};

bool IsMemory(const Operand& o) {
  return o.kind == OperandKind::kMemNamed || o.kind == OperandKind::kMemComputed;
}

// The width of a register part as written: 8 for AL to DL, 16 for AX to
// DI, 0 for AH to DH (not a low part).
int PartBits(const std::string& name) {
  char last = static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
  if (last == 'H') return 0;
  return last == 'L' ? 8 : 16;
}

bool IsAlu(const std::string& op) {
  return op == "ADD" || op == "SUB" || op == "AND" || op == "OR" || op == "XOR" || op == "CMP" ||
         op == "TEST" || op == "ADC" || op == "SBB";
}

std::string Upper4(const std::string& s) {
  std::string u = s.substr(0, 4);
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

std::string Text(const std::string& op, const std::string& a, const std::string& b) {
  return op + " " + a + ", " + b;
}

// The source operand of an instruction, read from a better place: a known
// constant, the register a copy came from, a register holding a variable.
std::string BetterSource(const Values& v, const Operand& o, bool immAllowed) {
  if (o.kind == OperandKind::kReg32 && o.reg != ESP && o.reg != EBP) {
    int32_t k;
    if (immAllowed && v.ConstantOf(o.reg, k)) return std::to_string(k);
    int from = v.copyOf[o.reg];
    if (from != kNoReg && v.reg[from] == v.reg[o.reg]) return RegisterName(from);
  }
  if (o.kind == OperandKind::kMemNamed && !o.sized && IsTrackedVariable(o.name)) {
    auto it = v.var.find(o.name);
    if (it != v.var.end()) {
      auto kc = v.constant.find(it->second);
      if (immAllowed && kc != v.constant.end()) return std::to_string(kc->second);
      int t = v.Holder(it->second, kNoReg);
      if (t != kNoReg) return RegisterName(t);
    }
  }
  return o.text;
}

// A register whose value from an earlier statement is now read: it is live
// across the statement comments between.
// A load dropped because r already held the value: whatever reads r later
// (a call, which reads what the library's conventions say) needs it for
// good, also in the rounds after this one.
void CarryForGood(Code& c, const std::vector<size_t>& statements, const Values& v, int r) {
  if (r == ESP || r == EBP) return;
  for (int s = v.defined[r] + 1; s <= v.statement; ++s) c.carriedForGood[statements[s - 1]] |= 1u << r;
}

void Carry(Code& c, const std::vector<size_t>& statements, Values& v, int r) {
  if (r == ESP || r == EBP) return;
  int from = std::max(v.defined[r], v.carriedTo[r]);
  for (int s = from + 1; s <= v.statement; ++s) c.carried[statements[s - 1]] |= 1u << r;
  v.carriedTo[r] = std::max(from, v.statement);
}

// One instruction: rewritten where a rule applies, then followed.
void Follow(Code& c, size_t i, Values& v, uint32_t liveAfter, const std::vector<size_t>& statements) {
  Line l = c.info[i];
  auto drop = [&](int r) {
    CarryForGood(c, statements, v, r);
    Drop(c, i);
  };
  bool flagsDead = !(liveAfter & kFlags);
  // Sources from better places.
  if (l.op == "MOV" && l.operands == 2 && l.a.kind == OperandKind::kReg32) {
    std::string src = BetterSource(v, l.b, false);
    if (src != l.b.text) Set(c, i, Text("MOV", l.a.text, src));
  } else if (l.op == "MOV" && l.operands == 2 && !l.storesTo.empty()) {
    int32_t k;
    if (v.ConstantOf(l.b.reg, k)) Set(c, i, Text("MOV", "DWORD [" + l.a.name + "]", std::to_string(k)));
  } else if (IsAlu(l.op) && l.operands == 2 && (l.a.kind == OperandKind::kReg32 || IsMemory(l.a)) &&
             !(l.op == "XOR" && l.b.kind == OperandKind::kReg32 && l.a.reg == l.b.reg)) {
    std::string src = BetterSource(v, l.b, true);
    std::string dst = l.a.text;
    if (IsMemory(l.a) && !l.a.sized && src != l.b.text && src.find_first_not_of("-0123456789") == std::string::npos)
      dst = "DWORD " + dst;  // an immediate into memory needs the width the register gave
    if ((l.op == "CMP" || l.op == "TEST") && l.a.kind == OperandKind::kReg32) {
      std::string better = BetterSource(v, l.a, false);
      // CMP with two memory operands does not exist
      if (!(IsMemory(l.b) && better.front() == '[')) dst = better;
    }
    if (src.front() == '[' && dst.front() == '[') src = l.b.text;
    if (src != l.b.text || dst != l.a.text) Set(c, i, Text(l.op, dst, src));
  } else if ((l.op == "IMUL") && l.operands == 1 && l.a.kind == OperandKind::kReg32 &&
             !(liveAfter & (1u << EDX))) {
    int32_t k;
    if (v.ConstantOf(l.a.reg, k)) Set(c, i, "IMUL EAX, EAX, " + std::to_string(k));
  }
  // A register part of known value stored: the value itself.
  if (l.op == "MOV" && l.operands == 2 && IsMemory(l.a) && !l.a.sized && l.b.kind == OperandKind::kRegPart) {
    int bits = PartBits(l.b.text);
    int32_t k;
    if (bits && v.LowOf(l.b.reg, bits, k))
      Set(c, i, Text("MOV", std::string(bits == 8 ? "BYTE " : "WORD ") + l.a.text,
                     std::to_string(bits == 8 ? (k & 0xFF) : (k & 0xFFFF))));
  }
  l = c.info[i];
  // Constants folded.
  if (l.kind == LineKind::kOp && l.a.kind == OperandKind::kReg32 && l.flow == Flow::kNone) {
    int32_t a, b, r;
    bool haveA = v.ConstantOf(l.a.reg, a);
    bool folded = false;
    if (haveA && flagsDead && l.operands == 2 && l.b.kind == OperandKind::kImm && l.op != "CMP" &&
        l.op != "TEST")
      folded = Fold(l.op, a, Wrap(l.b.value), r);
    else if (haveA && flagsDead && l.operands == 3 && l.op == "IMUL" && l.b.kind == OperandKind::kReg32 &&
             v.ConstantOf(l.b.reg, b) && l.c.kind == OperandKind::kImm) {
      r = Wrap(int64_t(b) * Wrap(l.c.value));
      folded = true;
    } else if (haveA && l.operands == 1 && (l.op == "NOT" || (flagsDead && (l.op == "INC" || l.op == "DEC" || l.op == "NEG")))) {
      r = l.op == "NOT" ? ~a : l.op == "INC" ? Wrap(int64_t(a) + 1) : l.op == "DEC" ? Wrap(int64_t(a) - 1) : Wrap(-int64_t(a));
      folded = true;
    }
    if (folded) Set(c, i, Text("MOV", l.a.text, std::to_string(r)));
  }
  l = c.info[i];
  // Every register read keeps its value from the statement that set it: the
  // rules above may have made a read of one set several statements back.
  // (A call reads only what its own statement set, by the conventions of
  // the library; a register it finds there from an earlier statement is
  // carried where the load before the call was dropped, below.)
  if (l.kind == LineKind::kOp && l.flow == Flow::kNone)
    for (int r = 0; r < 8; ++r)
      if (l.reads & (1u << r)) Carry(c, statements, v, r);
  // Followed.
  if (l.kind != LineKind::kOp || l.flow != Flow::kNone) {
    if (l.flow != Flow::kBranch) v.Reset();
    return;
  }
  if (l.op == "MOV" && l.a.kind == OperandKind::kReg32) {
    int r = l.a.reg;
    int val = 0, from = kNoReg;
    if (l.b.kind == OperandKind::kImm || l.b.kind == OperandKind::kSymbol) {
      val = v.Immediate(l.b);
    } else if (l.b.kind == OperandKind::kReg32) {
      val = v.reg[l.b.reg];
      from = l.b.reg;
    } else if (l.b.kind == OperandKind::kMemNamed && !l.b.sized && IsTrackedVariable(l.b.name)) {
      auto it = v.var.find(l.b.name);
      val = it != v.var.end() ? it->second : (v.var[l.b.name] = v.Fresh());
    }
    if (val != 0 && r != ESP && r != EBP) {
      if (v.reg[r] == val) {
        drop(r);
        return;
      }
      v.reg[r] = val;
      v.copyOf[r] = from;
      v.defined[r] = v.statement;
      return;
    }
  }
  if (l.op == "XOR" && l.a.kind == OperandKind::kReg32 && l.b.kind == OperandKind::kReg32 &&
      l.a.reg == l.b.reg) {
    v.reg[l.a.reg] = v.OfConstant(0);
    v.copyOf[l.a.reg] = kNoReg;
    v.defined[l.a.reg] = v.statement;
    return;
  }
  int part = l.op == "MOV" && l.a.kind == OperandKind::kRegPart && l.b.kind == OperandKind::kImm
                 ? PartBits(l.a.text) : 0;
  int32_t before = 0;
  bool knewBefore = part && v.ConstantOf(l.a.reg, before);
  for (int r = 0; r < 8; ++r)
    if (l.writes & (1u << r)) v.Written(r);
  if (part) {
    // MOV AX, k or MOV AL, k: the low part is known, and the whole when it was
    uint32_t mask = part == 8 ? 0xFFu : 0xFFFFu;
    int32_t k = static_cast<int32_t>(static_cast<uint32_t>(Wrap(l.b.value)) & mask);
    if (knewBefore)
      v.reg[l.a.reg] = v.OfConstant(static_cast<int32_t>((static_cast<uint32_t>(before) & ~mask) | static_cast<uint32_t>(k)));
    else
      v.low[v.reg[l.a.reg]] = {part, k};
  }
  if (!l.storesTo.empty()) {
    if (l.b.kind == OperandKind::kReg32) v.var[l.storesTo] = v.reg[l.b.reg];
    else v.var.erase(l.storesTo);
  }
  if (l.op == "MOV" && !l.clobbers.empty() && l.a.sized && l.b.kind == OperandKind::kImm &&
      Upper4(l.a.text) == "DWOR") {
    v.var[l.clobbers] = v.Immediate(l.b);
    return;
  }
  if (!l.clobbers.empty()) v.var.erase(l.clobbers);
  if (l.writesMemory) v.var.clear();
}

void FollowValues(Code& c) {
  std::vector<uint32_t> after = Liveness(c);
  std::fill(c.carried.begin(), c.carried.end(), 0);
  std::vector<size_t> statements;
  Values v;
  for (size_t i = 0; i < c.info.size(); ++i) {
    switch (c.info[i].kind) {
      case LineKind::kOp: Follow(c, i, v, after[i], statements); break;
      case LineKind::kLabel:
        if (Referenced(c, c.info[i].target)) v.Reset();
        break;
      case LineKind::kRaw:  // the user's assembler may read any register
        for (int r = 0; r < 8; ++r) Carry(c, statements, v, r);
        v.Reset();
        break;
      case LineKind::kStatement:
        if (c.flushAtStatements) v.var.clear();
        statements.push_back(i);
        v.statement = static_cast<int>(statements.size());
        break;
      default: break;
    }
  }
}

// ---- dead writes ----------------------------------------------------------

bool Removable(const Line& l) {
  return l.kind == LineKind::kOp && l.flow == Flow::kNone && !l.mayFault && !l.writesMemory &&
         l.storesTo.empty() && l.clobbers.empty() && l.op != "PUSH" && l.op != "POP" &&
         !(l.writes & kStack) && l.writes != 0;
}

void DropDeadWrites(Code& c) {
  Liveness(c);  // what is live at the labels, after the rewrites of the values pass
  uint32_t live = kEverything;
  for (size_t i = c.info.size(); i-- > 0;) {
    if (Removable(c.info[i]) && !(c.info[i].writes & live)) {
      Drop(c, i);
      continue;
    }
    live = LiveBefore(c, i, live);
  }
}

// ---- loads folded into their use -----------------------------------------

// MOV r, [m] right before OP x, r (x a register other than r, r dead after
// it): OP x, [m], the same read at the same place of the line.
void FoldLoads(Code& c) {
  std::vector<uint32_t> after = Liveness(c);
  for (size_t i = 0; i < c.info.size(); ++i) {
    const Line& load = c.info[i];
    if (load.kind != LineKind::kOp || load.op != "MOV" || load.a.kind != OperandKind::kReg32 ||
        !IsMemory(load.b) || load.b.sized)
      continue;
    size_t j = NextLine(c, i + 1);
    if (j >= c.info.size() || c.info[j].kind != LineKind::kOp) continue;
    const Line& use = c.info[j];
    int r = load.a.reg;
    if (!IsAlu(use.op) || use.operands != 2 || use.b.kind != OperandKind::kReg32 || use.b.reg != r ||
        use.a.kind != OperandKind::kReg32 || use.a.reg == r || (after[j] & (1u << r)) ||
        (load.b.addressRegs & (1u << use.a.reg)))
      continue;
    Set(c, j, Text(use.op, use.a.text, load.b.text));
    Drop(c, i);
  }
}

// ---- jumps to where the code goes anyway -----------------------------------

// JMP label where only labels and comments stand between the jump and that
// label (END IF before an ELSE-less end, a loop's exit): the jump goes.
void DropJumpsToNext(Code& c) {
  for (size_t i = 0; i < c.info.size(); ++i) {
    if (c.info[i].kind != LineKind::kOp || c.info[i].flow != Flow::kJump) continue;
    for (size_t j = i + 1; j < c.info.size(); ++j) {
      LineKind k = c.info[j].kind;
      if (k == LineKind::kLabel && c.info[j].target == c.info[i].target) {
        Drop(c, i);
        break;
      }
      if (k != LineKind::kLabel && k != LineKind::kEmpty && k != LineKind::kComment &&
          k != LineKind::kStatement)
        break;
    }
  }
}

}  // namespace
}  // namespace opt

namespace opt {
namespace {
// One piece of the code, from a statement comment to the next piece: every
// rule works within a piece (what is known is forgotten at its start, and
// everything is live at its end), so the optimiser's memory stays small.
constexpr size_t kPieceLines = 20000;

void OptimisePiece(std::vector<std::string>& lines, const std::vector<uint8_t>& raw,
                   const std::unordered_set<std::string>& jumped,
                   const std::unordered_set<std::string>& named, bool flushAtStatements) {
  Code c{lines, {}, raw, {}, {}, std::vector<uint32_t>(lines.size()), std::vector<uint32_t>(lines.size()), &jumped, &named,
         flushAtStatements};
  c.info.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) c.info.push_back(Analyse(lines[i], raw[i]));
  NumberLabels(c);
  for (int round = 0; round < 2; ++round) PairPushes(c);
  // Each round can make more of the next one (a copy dropped frees the
  // register it came from); a handful of rounds reaches the end.
  for (int round = 0; round < 3; ++round) {
    size_t before = c.changes;
    FollowValues(c);
    DropDeadWrites(c);
    FoldLoads(c);
    DropJumpsToNext(c);
    if (c.changes == before) break;
  }
}
}  // namespace
}  // namespace opt

void OptimiseCode(std::vector<std::string>& lines, const std::vector<uint8_t>& raw) {
  using namespace opt;
  std::unordered_set<std::string> jumped, named;
  bool flushAtStatements = false;
  std::vector<size_t> statements;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line l = Analyse(lines[i], raw[i]);
    if (l.kind == LineKind::kStatement) statements.push_back(i);
    if (l.kind == LineKind::kOp && (l.flow == Flow::kJump || l.flow == Flow::kBranch)) {
      jumped.insert(l.target);
      continue;
    }
    bool names = l.kind == LineKind::kRaw ||
                 (l.kind == LineKind::kOp && (l.flow != Flow::kNone || l.a.kind == OperandKind::kSymbol ||
                                              l.b.kind == OperandKind::kSymbol));
    if (names) ForEachWord(lines[i], [&](std::string word) { named.insert(std::move(word)); });
    // The address of a label taken (SETVECT @label, MEMADR), or an
    // interrupt return of the user's: an interrupt handler may run at any
    // moment and change variables.
    if (!raw[i] && lines[i].compare(0, 14, "MOV EDX, Label") == 0) flushAtStatements = true;
    if (raw[i] && HasWord(lines[i], "IRET")) flushAtStatements = true;
  }
  size_t start = 0, next = 0;
  while (start < lines.size()) {
    size_t end = lines.size();
    while (next < statements.size() && statements[next] <= start) ++next;
    for (size_t k = next; k < statements.size(); ++k)
      if (statements[k] - start >= kPieceLines) {
        end = statements[k];
        break;
      }
    std::vector<std::string> piece(std::make_move_iterator(lines.begin() + start),
                                   std::make_move_iterator(lines.begin() + end));
    std::vector<uint8_t> pieceRaw(raw.begin() + start, raw.begin() + end);
    OptimisePiece(piece, pieceRaw, jumped, named, flushAtStatements);
    std::move(piece.begin(), piece.end(), lines.begin() + start);
    start = end;
  }
}
