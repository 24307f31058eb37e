// The optimiser's reading of one code line: mnemonic, operands and effects.
// Anything it does not know for certain becomes an opaque instruction that
// reads and writes everything, so that no rule moves anything past it.
#include "optimise/instruction.h"

#include <cctype>
#include <cstdlib>

namespace opt {
namespace {

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
// 127 may have as plain char.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The result is a view into the caller's text and lives no longer than it. A carriage return is
// dropped at the end only.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Refusing a leading digit keeps names apart from numbers: "LongVar12" passes, "12h" does not.
// Blanks and signs fail too, so "EBX+4" is no name.
bool IsName(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '.') return false;
  return true;
}

// A decimal number with an optional minus sign, or hexadecimal ending in h
// and starting with a digit.
bool NumberOf(std::string_view s, int64_t& value) {
  if (s.empty()) return false;
  bool negative = s[0] == '-';
  std::string_view digits = negative ? s.substr(1) : s;
  // The first character must be a digit even in hexadecimal: "0FFh" gives 255, while "FFh" is left
  // to be read as a name.
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0]))) return false;
  int base = 10;
  if (digits.back() == 'h' || digits.back() == 'H') {
    base = 16;
    digits.remove_suffix(1);
  }
  if (digits.empty() || digits.size() > 16) return false;
  int64_t v = 0;
  for (char c : digits) {
    int d;
    if (std::isdigit(static_cast<unsigned char>(c))) d = c - '0';
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) d = std::toupper(c) - 'A' + 10;
    else return false;
    v = v * base + d;
    // Checking after every digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit sum cannot overflow.
    if (v > 0xFFFFFFFFll) return false;
  }
  value = negative ? -v : v;
  return true;
}

// Every register named inside a memory address; false if a word there is
// neither a register, a number nor a plain name.
bool AddressRegisters(std::string_view inside, uint32_t& regs) {
  regs = 0;
  size_t i = 0;
  while (i < inside.size()) {
    // Signs, brackets, blanks and the like only separate words; for "EBX+ESI*4" the words are EBX,
    // ESI and 4, and the bits of EBX and ESI are set.
    if (!std::isalnum(static_cast<unsigned char>(inside[i])) && inside[i] != '_') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < inside.size() && (std::isalnum(static_cast<unsigned char>(inside[j])) || inside[j] == '_')) ++j;
    bool full;
    int r = RegisterNumber(inside.substr(i, j - i), full);
    if (r != kNoReg) {
      // A part of a register, such as BX, refuses the whole address, and Analyse then makes the
      // line opaque.
      if (!full) return false;
      regs |= 1u << r;
    }
    i = j;
  }
  return true;
}

// Sorts one operand by trying memory, register, number and name in that order. A register also
// passes IsName, so it has to be tried before the plain symbol. On false, o may be partly filled,
// and the caller must not rely on it.
bool ParseOperand(std::string_view text, Operand& o) {
  o = Operand();
  o.text = std::string(text);
  std::string u = Upper(text);
  // The blank belongs to the word, so a variable called "WORDS" is not taken for a size.
  for (const char* size : {"DWORD ", "WORD ", "BYTE "}) {
    std::string_view w(size);
    if (u.compare(0, w.size(), w) == 0) {
      o.sized = true;
      text = Trim(text.substr(w.size()));
      u = Upper(text);
      break;
    }
  }
  if (!text.empty() && text.front() == '[') {
    if (text.back() != ']') return false;
    std::string_view inside = Trim(text.substr(1, text.size() - 2));
    if (IsName(inside)) {
      bool full;
      int r = RegisterNumber(inside, full);
      // "[EAX]" looks like a name as well, but it is an address held in a register and falls
      // through to the computed kind.
      if (r == kNoReg) {
        o.kind = OperandKind::kMemNamed;
        o.name = std::string(inside);
        return true;
      }
    }
    o.kind = OperandKind::kMemComputed;
    return AddressRegisters(inside, o.addressRegs);
  }
  // A size word is accepted only before a bracket; "DWORD 5" ends up opaque.
  if (o.sized) return false;
  bool full;
  int r = RegisterNumber(text, full);
  if (r != kNoReg) {
    o.kind = full ? OperandKind::kReg32 : OperandKind::kRegPart;
    o.reg = r;
    return true;
  }
  if (NumberOf(text, o.value)) {
    o.kind = OperandKind::kImm;
    return true;
  }
  if (IsName(text)) {
    o.kind = OperandKind::kSymbol;
    return true;
  }
  return false;
}

// AL, AH and AX all share the bit of EAX, so a change to a part counts as touching the whole
// register.
uint32_t RegBit(const Operand& o) {
  return o.kind == OperandKind::kReg32 || o.kind == OperandKind::kRegPart ? 1u << o.reg : 0;
}
uint32_t AddressBits(const Operand& o) { return o.kind == OperandKind::kMemComputed ? o.addressRegs : 0; }
bool IsMemory(const Operand& o) {
  return o.kind == OperandKind::kMemNamed || o.kind == OperandKind::kMemComputed;
}

// The read of a source operand.
void ReadOperand(Line& l, const Operand& o) {
  // Named memory sets nothing here; a branch of Effects that wants readsMemory for it sets the
  // flag itself.
  l.reads |= RegBit(o) | AddressBits(o);
  if (o.kind == OperandKind::kMemComputed) {
    l.readsMemory = true;
    l.mayFault = true;
  }
}

// The write of a destination operand; a part of a register keeps the rest.
void WriteOperand(Line& l, const Operand& o) {
  // A full register is only written, which lets an earlier value count as dead; a part also reads
  // the register, because the remaining bits survive.
  if (o.kind == OperandKind::kReg32) l.writes |= 1u << o.reg;
  if (o.kind == OperandKind::kRegPart) {
    l.writes |= 1u << o.reg;
    l.reads |= 1u << o.reg;
  }
  // The registers that form the address are read even though the operand is a destination.
  l.reads |= AddressBits(o);
  if (o.kind == OperandKind::kMemComputed) {
    l.writesMemory = true;
    l.mayFault = true;
  }
  if (o.kind == OperandKind::kMemNamed) {
    // A store by name: a tracked variable is followed by the optimiser;
    // any other name may be anything (a word next to a double word).
    if (IsTrackedVariable(o.name))
      l.clobbers = o.name;
    else
      l.writesMemory = true;
  }
}

// Works on a copy and overwrites kind, flow and effects, so a caller that wants another kind or
// flow must set it afterwards. Mnemonic and operands already read stay in place.
Line Opaque(Line l) {
  l.kind = LineKind::kOp;
  l.flow = Flow::kOpaque;
  l.reads = l.writes = kEverything;
  l.readsMemory = l.writesMemory = l.mayFault = true;
  return l;
}

// Only the jumps listed count. Others, such as JECXZ, which reads ECX rather than the flags, end
// in Effects as opaque.
bool IsConditionalJump(const std::string& op) {
  if (op.size() < 2 || op[0] != 'J' || op == "JMP") return false;
  static const char* const kJumps[] = {"JE", "JNE", "JZ", "JNZ", "JL", "JNL", "JLE", "JNLE", "JG",
                                       "JNG", "JGE", "JNGE", "JB", "JNB", "JBE", "JNBE", "JA",
                                       "JNA", "JAE", "JNAE", "JC", "JNC", "JO", "JNO", "JS", "JNS"};
  for (const char* j : kJumps)
    if (op == j) return true;
  return false;
}

// The effects of an instruction whose operands have been read.
Line Effects(Line l) {
  // Each branch adds to the reads and writes of l and returns; whatever matches no branch, by
  // mnemonic, operand count or operand kind, reaches the opaque return at the end.
  const std::string& op = l.op;
  int n = l.operands;
  bool reg32a = l.a.kind == OperandKind::kReg32;
  auto anyMemory = [&] {
    int m = IsMemory(l.a) + IsMemory(l.b) + IsMemory(l.c);
    return m;
  };
  if (op == "MOV" && n == 2) {
    // No MOV takes two memory operands, so such a line is not understood and nothing may be
    // assumed about it.
    if (IsMemory(l.a) && IsMemory(l.b)) return Opaque(l);
    // A move to or from memory must name the width through a register
    // unless both sides are plain; a store of a register part is a part.
    if (l.a.kind == OperandKind::kMemNamed && l.b.kind == OperandKind::kRegPart) {
      l.reads |= RegBit(l.b);
      l.writesMemory = true;  // a byte or word store by name: not followed
      return l;
    }
    ReadOperand(l, l.b);
    WriteOperand(l, l.a);
    // A whole register stored into a tracked variable is a known copy: "MOV [LongVar3], EAX" moves
    // the name from clobbers to storesTo. "MOV DWORD [LongVar3], 5" leaves it in clobbers, meaning
    // that the old value is gone.
    if (!l.clobbers.empty() && l.b.kind == OperandKind::kReg32 && !l.a.sized) {
      l.storesTo = l.clobbers;
      l.clobbers.clear();
    }
    return l;
  }
  if ((op == "ADD" || op == "SUB" || op == "AND" || op == "OR" || op == "XOR" || op == "ADC" ||
       op == "SBB") && n == 2) {
    if (anyMemory() > 1) return Opaque(l);
    // The destination is an input too: "ADD EAX, EBX" reads both registers and writes EAX and the
    // flags.
    ReadOperand(l, l.a);
    ReadOperand(l, l.b);
    if (l.a.kind == OperandKind::kMemNamed) l.readsMemory = true;
    WriteOperand(l, l.a);
    if (op == "ADC" || op == "SBB") l.reads |= kFlags;
    // "XOR EAX, EAX" gives 0 whatever EAX held, so the read is taken back and an earlier load of
    // EAX need not be kept for it.
    if (op == "XOR" && reg32a && l.b.kind == OperandKind::kReg32 && l.a.reg == l.b.reg)
      l.reads &= ~(1u << l.a.reg);
    l.writes |= kFlags;
    return l;
  }
  if ((op == "CMP" || op == "TEST") && n == 2) {
    if (anyMemory() > 1) return Opaque(l);
    ReadOperand(l, l.a);
    ReadOperand(l, l.b);
    // Neither operand is written; the flags are the whole result.
    l.writes |= kFlags;
    return l;
  }
  if ((op == "INC" || op == "DEC" || op == "NEG" || op == "NOT") && n == 1) {
    ReadOperand(l, l.a);
    WriteOperand(l, l.a);
    if (op == "INC" || op == "DEC") l.reads |= kFlags;  // the carry stays
    if (op != "NOT") l.writes |= kFlags;
    return l;
  }
  if ((op == "SHL" || op == "SHR" || op == "SAR" || op == "SAL") && n == 2) {
    // The count must be a number or CL; a shift of memory is not followed.
    if (IsMemory(l.a) || !(l.b.kind == OperandKind::kImm ||
                           (l.b.kind == OperandKind::kRegPart && Upper(l.b.text) == "CL")))
      return Opaque(l);
    ReadOperand(l, l.a);
    // The count operand is not passed to ReadOperand, so its register is added here.
    if (l.b.kind == OperandKind::kRegPart) l.reads |= 1u << ECX;
    WriteOperand(l, l.a);
    l.reads |= kFlags;  // a count of 0 leaves them
    l.writes |= kFlags;
    return l;
  }
  if ((op == "IMUL" || op == "MUL" || op == "IDIV" || op == "DIV") && n == 1) {
    if (l.a.kind != OperandKind::kReg32 && !IsMemory(l.a)) return Opaque(l);
    ReadOperand(l, l.a);
    // The one-operand forms use EAX implicitly and leave their result in EDX and EAX, though the
    // text names neither.
    l.reads |= 1u << EAX;
    if (op == "IDIV" || op == "DIV") {
      // A division takes EDX:EAX as dividend and traps on a zero divisor or a quotient too large,
      // so it may fault even with register operands.
      l.reads |= 1u << EDX;
      l.mayFault = true;
    }
    if (l.a.kind == OperandKind::kMemNamed) l.readsMemory = true;
    l.writes |= (1u << EAX) | (1u << EDX) | kFlags;
    return l;
  }
  if (op == "IMUL" && (n == 2 || n == 3) && reg32a) {
    ReadOperand(l, l.b);
    // With two operands the destination is also a factor; with three, as in "IMUL EAX, EBX, 12",
    // it is only written.
    if (n == 2) l.reads |= 1u << l.a.reg;
    if (n == 3 && l.c.kind != OperandKind::kImm) return Opaque(l);
    WriteOperand(l, l.a);
    l.writes |= kFlags;
    return l;
  }
  if (op == "CDQ" && n == 0) {
    l.reads |= 1u << EAX;
    l.writes |= 1u << EDX;
    return l;
  }
  if ((op == "MOVZX" || op == "MOVSX") && n == 2 && reg32a) {
    if (l.b.kind == OperandKind::kMemNamed) l.readsMemory = true;
    ReadOperand(l, l.b);
    WriteOperand(l, l.a);
    return l;
  }
  if (op == "LEA" && n == 2 && reg32a && IsMemory(l.b)) {
    // LEA computes the address without touching memory, so neither readsMemory nor mayFault is
    // set.
    l.reads |= AddressBits(l.b);
    l.writes |= 1u << l.a.reg;
    return l;
  }
  if (op == "PUSH" && n == 1 && reg32a) {
    // ESP is both read and written, which keeps pushes and pops in order among themselves.
    l.reads |= (1u << l.a.reg) | (1u << ESP);
    l.writes |= 1u << ESP;
    return l;
  }
  if (op == "POP" && n == 1 && reg32a) {
    l.reads |= 1u << ESP;
    l.writes |= (1u << l.a.reg) | (1u << ESP);
    return l;
  }
  if (IsConditionalJump(op) && l.a.kind == OperandKind::kSymbol) {
    l.flow = Flow::kBranch;
    l.target = l.a.text;
    // The target is a label, so the flags are the only input and nothing is written.
    l.reads = kFlags;
    return l;
  }
  if (op == "JMP" && l.a.kind == OperandKind::kSymbol) {
    l.flow = Flow::kJump;
    l.target = l.a.text;
    return l;
  }
  if (op == "CALL") {
    Line o = Opaque(l);
    // The flow is set after Opaque, which would overwrite it; the call keeps the effects of
    // touching everything.
    o.flow = Flow::kCall;
    return o;
  }
  if (op == "RET") {
    Line o = Opaque(l);
    o.flow = Flow::kReturn;
    return o;
  }
  return Opaque(l);
}

}  // namespace

// Numbers run EAX 0, ECX 1, EDX 2, EBX 3, ESP 4, EBP 5, ESI 6, EDI 7, the order RegisterName uses.
// "ESI" gives 6 with full true, "SI" 6 with full false, and "AH" 0 with full false. When kNoReg
// comes back, full means nothing and may be unset.
int RegisterNumber(std::string_view name, bool& full) {
  if (name.size() < 2 || name.size() > 3) return kNoReg;
  auto up = [](char ch) { return static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); };
  size_t at = 0;
  full = name.size() == 3;
  if (full) {
    if (up(name[0]) != 'E') return kNoReg;
    at = 1;
  }
  char x = up(name[at]), y = up(name[at + 1]);
  static const char kPairs[8][2] = {{'A', 'X'}, {'C', 'X'}, {'D', 'X'}, {'B', 'X'},
                                    {'S', 'P'}, {'B', 'P'}, {'S', 'I'}, {'D', 'I'}};
  for (int r = 0; r < 8; ++r)
    if (x == kPairs[r][0] && y == kPairs[r][1]) return r;
  // Byte names exist only without the E and only for the first four registers, so "EAL" and "SL"
  // are refused.
  if (full || (y != 'L' && y != 'H')) return kNoReg;
  for (int r = 0; r < 4; ++r)
    if (x == kPairs[r][0]) return r;
  return kNoReg;
}

const char* RegisterName(int reg) {
  static const char* const k32[] = {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};
  return reg >= 0 && reg < 8 ? k32[reg] : "?";
}

// The spelling must match in case. "LongVar12" and "fortmp" are tracked; "LongVar" lacks its
// number and "LongVar1x" has a stray letter, so a store to either counts as a write to memory at
// large.
bool IsTrackedVariable(std::string_view name) {
  for (std::string_view family : {"LongVar", "fortmp", "ArrayOffset"}) {
    if (name.substr(0, family.size()) != family) continue;
    std::string_view rest = name.substr(family.size());
    if (rest.empty() && family != "fortmp") return false;
    for (char c : rest)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  }
  return name == "spush";
}

// Turns one line into its kind, operands and effects. Blank lines, comments and labels are settled
// first, then the mnemonic is cut off, the operands are parsed into a, b and c, and Effects fills
// in the rest. Any step that fails returns an opaque line instead of an error.
Line Analyse(std::string_view text, bool raw) {
  Line l;
  std::string_view t = Trim(text);
  if (raw) {
    l = Opaque(l);
    // The kind comes after Opaque, which sets it to kOp.
    l.kind = LineKind::kRaw;
    return l;
  }
  if (t.empty()) return l;
  if (t.front() == ';') {
    l.kind = t == "; } End Asm" ? LineKind::kComment : LineKind::kStatement;
    return l;
  }
  if (t.back() == ':' && IsName(t.substr(0, t.size() - 1))) {
    l.kind = LineKind::kLabel;
    l.target = std::string(t.substr(0, t.size() - 1));
    return l;
  }
  // A quoted text may hold commas or semicolons that the splitting below would misread, so such
  // lines are not taken apart.
  if (t.find(';') != std::string_view::npos || t.find('"') != std::string_view::npos ||
      t.find('\'') != std::string_view::npos)
    return Opaque(l);
  size_t sp = t.find_first_of(" \t");
  l.op = Upper(t.substr(0, sp));
  std::string_view rest = sp == std::string_view::npos ? std::string_view() : Trim(t.substr(sp));
  // "NEAR" and "SHORT" before a jump's label
  std::string ur = Upper(rest.substr(0, 6));
  // Only one such word is removed: "JMP SHORT L5" leaves "L5", which then parses as a symbol.
  if (ur.compare(0, 5, "NEAR ") == 0) rest = Trim(rest.substr(5));
  else if (ur.compare(0, 6, "SHORT ") == 0) rest = Trim(rest.substr(6));
  Operand* slots[] = {&l.a, &l.b, &l.c};
  while (!rest.empty()) {
    // A fourth operand has no slot; the test must come before slots is indexed.
    if (l.operands == 3) return Opaque(l);
    size_t comma = rest.find(',');
    std::string_view piece = Trim(rest.substr(0, comma));
    if (!ParseOperand(piece, *slots[l.operands])) return Opaque(l);
    ++l.operands;
    if (comma == std::string_view::npos) break;
    rest = Trim(rest.substr(comma + 1));
    // A comma with nothing behind it would otherwise pass as a complete, shorter operand list.
    if (rest.empty()) return Opaque(l);
  }
  l.kind = LineKind::kOp;
  return Effects(l);
}

}  // namespace opt
