// The engine differential: random guest programs run on both engines, and
// whatever the machine defines must come out the same.
//
// Each program is a sequence of snippets; a snippet loads a random state
// (registers, flags, x87 stack, SSE registers, two buffers), runs random
// integer, x87, SSE and string instructions, records EFLAGS after every
// instruction and the whole state at its end, and writes the record to a
// file. The records of the two engines are compared with EFLAGS masked to
// the flags each instruction leaves defined (the processor manuals) and the
// x87 status word masked to what the emulator cannot give as the processor
// does (its exception flags, C1, the stack fault and summary bits: see
// docs/dosvm.md, "Engines"). Every disagreement is shrunk to the shortest
// snippet that still shows it, and printed. Fault programs end in a
// deliberate fault after a snippet: the exit code, the message and the
// record must be the same. Not among them, as the emulator cannot give
// them (docs/dosvm.md, "Engines"): an access that wraps past the 4 GiB
// limit of a flat segment, an unmasked SSE exception.
//
// The generator is seeded and uses its own arithmetic on the raw output of
// a fixed generator, so every run makes the same programs.
//
// usage: dosvm_differential DOSVM STUBIT WORK_DIR
// Exit status: 0 the engines agree, 1 they do not (or a tool failed), 77 the
// native engine cannot run here.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t CF = 0x001, PF = 0x004, AF = 0x010, ZF = 0x040, SF = 0x080, DF = 0x400, OF = 0x800;
constexpr uint32_t kStatus = CF | PF | AF | ZF | SF | OF;
// Of the x87 status word only TOP is compared: the emulator does not set the
// exception flags (and so the stack fault, summary and busy bits) and C1 as
// the processor does, and C0, C2 and C3 are undefined after the
// instructions generated.
constexpr uint16_t kX87StatusMask = uint16_t(~0x3800);
// Nor does it set MXCSR's exception flags.
constexpr uint32_t kMxcsrFlags = 0x3F;

constexpr int kSnippetInsns = 24;   // instructions of a snippet at most
constexpr int kBufferBytes = 64;    // each of the two string buffers

// The record of one snippet, as the guest writes it.
constexpr int kFlagsAt = 0;                                  // one EFLAGS per instruction
constexpr int kGprAt = kFlagsAt + 4 * kSnippetInsns;         // EAX EBX ECX EDX ESI EDI EBP
constexpr int kFpuAt = kGprAt + 4 * 7;                       // FNSAVE image, 108 bytes
constexpr int kXmmAt = kFpuAt + 108;                         // XMM0-XMM3
constexpr int kMxcsrAt = kXmmAt + 64;
constexpr int kBufAt = kMxcsrAt + 4;                          // the two buffers
constexpr int kScratchAt = kBufAt + 2 * kBufferBytes;         // memory the x87 stores write
constexpr int kRecordSize = kScratchAt + 32;

// A small deterministic generator: the same numbers on every library.
struct Rng {
  std::mt19937 g;
  explicit Rng(uint32_t seed) : g(seed) {}
  uint32_t bits() { return uint32_t(g()); }
  uint32_t below(uint32_t n) { return n ? bits() % n : 0; }
  bool chance(uint32_t percent) { return below(100) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& v) { return v[below(uint32_t(v.size()))]; }
};

// One instruction of a snippet: its text (one or more NASM lines, the last
// the instruction whose flags are recorded) and what it does to the status
// flags: written (defined afterwards) and left undefined.
struct Insn {
  std::string text;
  uint32_t writes = 0, undefined = 0;
  int needs = 0, delta = 0;   // x87: registers it uses, and what it pushes (+) or pops (-)
  bool consumes = false;      // reads the status flags (they must all be defined)
};

struct Snippet {
  std::vector<uint32_t> gpr;      // 7 start values
  uint32_t flags = 0;
  std::vector<uint64_t> fpu;      // doubles loaded onto the x87 stack (bits)
  std::vector<uint32_t> xmm;      // 16 lanes
  std::vector<uint8_t> buf;       // 2 * kBufferBytes
  std::vector<Insn> insns;
};

const char* const kGpr[] = {"eax", "ebx", "ecx", "edx", "esi", "edi", "ebp"};
const char* const kGpr16[] = {"ax", "bx", "cx", "dx", "si", "di", "bp"};
const char* const kGpr8[] = {"al", "bl", "cl", "dl", "ah", "bh", "ch", "dh"};

std::string hex(uint64_t v) {
  char t[24];
  std::snprintf(t, sizeof t, "0%" PRIX64 "h", v);
  return t;
}

uint64_t doubleBits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

uint32_t floatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Values for the floating-point units: small integers, fractions, zeros,
// the extremes, infinities and a quiet NaN (a signalling NaN is loaded
// differently by the emulator: not generated).
const std::vector<double> kDoubles = {1, 2, 3, -7, 10, 1e10, 0.1, 1.0 / 3, -2.5, 0, -0.0, 1e300, -1e300,
                                      1e-300, 4.9e-324, 1e308 * 10, -1e308 * 10, 65536.5, -0.75, 123456789.0};

uint32_t randomLane(Rng& r) {
  if (r.chance(30)) return r.bits();
  double d = r.pick(kDoubles);
  if (r.chance(10)) return 0x7FC00000u;  // quiet NaN
  return floatBits(float(d));
}

// ---- the instruction families ----

Insn integerInsn(Rng& r) {
  auto reg = [&] { return std::string(kGpr[r.below(7)]); };
  auto imm = [&] { return hex(r.chance(50) ? r.below(256) : r.bits()); };
  static const std::vector<std::string> arith = {"add", "sub", "adc", "sbb", "cmp"};
  static const std::vector<std::string> logic = {"and", "or", "xor", "test"};
  static const std::vector<std::string> shifts = {"shl", "shr", "sar"};
  static const std::vector<std::string> rotates = {"rol", "ror", "rcl", "rcr"};
  switch (r.below(17)) {
    case 0: return {r.pick(arith) + " " + reg() + ", " + (r.chance(50) ? reg() : imm()), kStatus, 0};
    case 1: {
      int a = int(r.below(7)), b = int(r.below(7));
      return {r.pick(arith) + " " + kGpr16[a] + ", " + kGpr16[b], kStatus, 0};
    }
    case 2: return {r.pick(arith) + " " + kGpr8[r.below(8)] + ", " + kGpr8[r.below(8)], kStatus, 0};
    case 3: return {r.pick(logic) + " " + reg() + ", " + (r.chance(50) ? reg() : imm()), kStatus & ~AF, AF};
    case 4: return {std::string(r.chance(50) ? "inc " : "dec ") + reg(), kStatus & ~CF, 0};
    case 5: return {std::string(r.chance(50) ? "neg " : "not ") + reg(), 0, 0};  // flags fixed below
    case 6: {
      uint32_t c = 1 + r.below(31);
      std::string op = r.pick(shifts);
      if (c == 1) return {op + " " + reg() + ", 1", kStatus & ~AF, AF};
      return {op + " " + reg() + ", " + std::to_string(c), CF | PF | ZF | SF, OF | AF};
    }
    case 7: {
      uint32_t c = 1 + r.below(31);
      std::string op = r.pick(rotates);
      return {op + " " + reg() + ", " + std::to_string(c), c == 1 ? CF | OF : CF, c == 1 ? 0 : OF};
    }
    case 8: {  // a shift by CL, the count known
      uint32_t c = r.below(40);
      std::string target = kGpr[r.chance(50) ? 0 : 1 + r.below(6)];
      if (target == "ecx") target = "eax";
      std::string text = "mov ecx, " + std::to_string(c) + "\n  " + r.pick(shifts) + " " + target + ", cl";
      uint32_t n = c & 31;
      if (n == 0) return {text, 0, 0};
      if (n == 1) return {text, kStatus & ~AF, AF};
      return {text, CF | PF | ZF | SF, OF | AF};
    }
    case 9: {
      int form = int(r.below(3));
      if (form == 0) return {std::string(r.chance(50) ? "mul " : "imul ") + reg(), CF | OF, SF | ZF | AF | PF};
      if (form == 1) return {"imul " + reg() + ", " + reg(), CF | OF, SF | ZF | AF | PF};
      return {"imul " + reg() + ", " + reg() + ", " + std::to_string(int32_t(r.bits()) >> 16), CF | OF, SF | ZF | AF | PF};
    }
    case 10: {  // a division that cannot fault
      static const std::vector<std::string> divisors = {"ebx", "ecx", "esi", "edi", "ebp"};
      std::string d = r.pick(divisors);
      if (r.chance(50)) return {"xor edx, edx\n  or " + d + ", 1\n  div " + d, 0, kStatus};
      return {"cdq\n  or " + d + ", 2\n  idiv " + d, 0, kStatus};
    }
    case 11: {
      std::string s = reg();
      return {"or " + s + ", 1\n  " + (r.chance(50) ? "bsf " : "bsr ") + reg() + ", " + s, ZF, CF | OF | SF | AF | PF};
    }
    case 12: {
      static const std::vector<std::string> bt = {"bt", "bts", "btr", "btc"};
      return {r.pick(bt) + " " + reg() + ", " + std::to_string(r.below(32)), CF, OF | SF | AF | PF};
    }
    case 13: {
      uint32_t c = 1 + r.below(31);
      std::string text = std::string(r.chance(50) ? "shld " : "shrd ") + reg() + ", " + reg() + ", " + std::to_string(c);
      return c == 1 ? Insn{text, kStatus & ~AF, AF} : Insn{text, CF | PF | ZF | SF, OF | AF};
    }
    case 14: {
      static const std::vector<std::string> cc = {"o", "no", "b", "ae", "e", "ne", "be", "a", "s", "ns", "p", "np", "l", "ge", "le", "g"};
      Insn in{r.chance(50) ? "set" + r.pick(cc) + " " + kGpr8[r.below(8)] : "cmov" + r.pick(cc) + " " + reg() + ", " + reg()};
      in.consumes = true;
      return in;
    }
    case 15: {
      static const std::vector<std::string> moves = {"movzx eax, bl", "movsx ebx, cl", "movsx ecx, dx", "movzx edx, si",
                                                     "bswap esi", "xchg edi, eax", "lea ebp, [eax + ebx * 4 + 12345h]",
                                                     "lea esi, [ecx + edx * 2 - 7]", "clc", "stc", "cmc"};
      std::string m = r.pick(moves);
      return {m, m == "clc" || m == "stc" || m == "cmc" ? CF : 0, 0};
    }
    default: return {"mov " + reg() + ", " + imm(), 0, 0};
  }
}

Insn stringInsn(Rng& r) {
  // ESI into the first buffer, EDI into the second, counts that stay inside.
  uint32_t n = r.below(8);
  bool down = r.chance(30);
  uint32_t si = down ? 16 + r.below(16) : r.below(16), di = down ? 16 + r.below(16) : r.below(16);
  std::string setup = std::string(down ? "std" : "cld") + "\n  mov esi, rec + " + std::to_string(kBufAt + si) +
                      "\n  mov edi, rec + " + std::to_string(kBufAt + kBufferBytes + di) + "\n  mov ecx, " +
                      std::to_string(n) + "\n  ";
  static const std::vector<std::string> plain = {"rep movsb", "rep movsw", "rep stosb", "rep stosd", "lodsb", "lodsd", "movsd", "stosw"};
  static const std::vector<std::string> compare = {"repe cmpsb", "repne cmpsb", "repe scasb", "repne scasb", "cmpsd", "scasw"};
  if (r.chance(50)) return {setup + r.pick(plain) + "\n  cld", 0, 0};
  // A compare with ECX 0 leaves the flags as they were: the setup's count is
  // not 0 for those, so the flags always come from the compare.
  if (n == 0) setup.replace(setup.find("mov ecx, 0"), 10, "mov ecx, 1");
  return {setup + r.pick(compare) + "\n  cld", kStatus, 0};
}

Insn x87Insn(Rng& r, int depth) {
  auto i = [&] { return int(r.below(uint32_t(depth))); };
  static const std::vector<std::string> arith = {"fadd", "fsub", "fsubr", "fmul", "fdiv", "fdivr"};
  static const std::vector<std::string> unary = {"fsqrt", "fabs", "fchs", "frndint"};
  static const std::vector<std::string> consts = {"fld1", "fldz", "fldpi", "fldl2e", "fldln2", "fldlg2", "fldl2t"};
  Insn in;
  switch (r.below(8)) {
    case 0:
      if (depth < 7) {
        in.text = "fld qword [fconst + " + std::to_string(8 * r.below(uint32_t(kDoubles.size()))) + "]", in.delta = 1;
        return in;
      }
      [[fallthrough]];
    case 1: {
      int k = i();
      in.text = r.pick(arith) + " st0, st" + std::to_string(k), in.needs = k + 1;
      return in;
    }
    case 2:
      if (depth > 1) {
        int k = 1 + int(r.below(uint32_t(depth - 1)));
        in.text = "faddp st" + std::to_string(k) + ", st0", in.needs = k + 1, in.delta = -1;
        return in;
      }
      [[fallthrough]];
    case 3: in.text = r.pick(unary), in.needs = 1; return in;
    case 4:
      if (depth < 7) {
        in.text = r.pick(consts), in.delta = 1;
        return in;
      }
      [[fallthrough]];
    case 5: {
      int k = i();
      in.text = "fxch st" + std::to_string(k), in.needs = k + 1;
      return in;
    }
    case 6: {
      // The processor clears OF, SF and AF; the emulator leaves them as
      // they were (docs/dosvm.md, "Engines"): compared as undefined.
      int k = i();
      in.text = std::string(r.chance(50) ? "fcomi st0, st" : "fucomi st0, st") + std::to_string(k), in.needs = k + 1;
      in.writes = ZF | PF | CF, in.undefined = OF | SF | AF;
      return in;
    }
    default:
      in.text = "fst qword [rec + " + std::to_string(kScratchAt + 8 * r.below(4)) + "]", in.needs = 1;
      return in;
  }
}

Insn sseInsn(Rng& r) {
  auto x = [&] { return "xmm" + std::to_string(r.below(4)); };
  static const std::vector<std::string> two = {
      "addps", "subps", "mulps", "divps", "minps", "maxps", "sqrtps", "andps", "andnps", "orps", "xorps",
      "addss", "subss", "mulss", "divss", "sqrtss", "minss", "maxss", "unpcklps", "unpckhps", "movaps",
      "movss", "cvttps2dq", "cvtps2dq", "cvtdq2ps", "paddd", "psubd", "paddq", "pmuludq", "pmullw", "pand",
      "por", "pxor", "pcmpeqd", "pcmpgtd", "punpckldq", "addpd", "subpd", "mulpd", "divpd", "sqrtpd", "minpd",
      "maxpd", "cvtps2pd", "cvtpd2ps"};
  switch (r.below(6)) {
    case 0: return {"cmpps " + x() + ", " + x() + ", " + std::to_string(r.below(8))};
    case 1: return {"shufps " + x() + ", " + x() + ", " + std::to_string(r.below(256))};
    case 2: return {"pshufd " + x() + ", " + x() + ", " + std::to_string(r.below(256))};
    case 3: {
      static const std::vector<std::string> cmp = {"comiss", "ucomiss", "comisd", "ucomisd"};
      return {r.pick(cmp) + " " + x() + ", " + x(), kStatus, 0};
    }
    case 4: {
      static const std::vector<std::string> shifts = {"psllq", "psrld", "psraw", "pslld", "psrlq"};
      return {r.pick(shifts) + " " + x() + ", " + std::to_string(r.below(40))};
    }
    default: return {r.pick(two) + " " + x() + ", " + x()};
  }
}

// neg and not: neg defines every status flag, not none. ADC, SBB, RCL,
// RCR and CMC read the carry.
void fixFlags(Insn& in) {
  if (in.text.rfind("neg ", 0) == 0) in.writes = kStatus;
  for (const char* reader : {"adc ", "sbb ", "rcl ", "rcr ", "cmc"})
    if (in.text.rfind(reader, 0) == 0) in.consumes = true;
}

// Whether a snippet's instructions keep to what the machine defines: the x87
// stack neither under- nor overflows, and no instruction reads a status
// flag that is undefined at that point (the shrinker's trials must too).
bool wellFormed(const std::vector<Insn>& insns, int depth) {
  uint32_t defined = kStatus;
  for (const Insn& in : insns) {
    if (depth < in.needs || depth + in.delta > 8 || depth + in.delta < 0) return false;
    if (in.consumes && defined != kStatus) return false;
    depth += in.delta;
    defined = (defined & ~(in.writes | in.undefined)) | in.writes;
  }
  return true;
}

Snippet makeSnippet(Rng& r) {
  Snippet s;
  for (int i = 0; i < 7; i++) s.gpr.push_back(r.chance(20) ? r.below(16) : r.bits());
  s.flags = (r.bits() & kStatus) | 0x202;
  int depth = 1 + int(r.below(3));
  for (int i = 0; i < depth; i++) s.fpu.push_back(doubleBits(r.pick(kDoubles)));
  for (int i = 0; i < 16; i++) s.xmm.push_back(randomLane(r));
  for (int i = 0; i < 2 * kBufferBytes; i++) s.buf.push_back(uint8_t(r.chance(50) ? r.below(4) : r.bits()));
  int n = 4 + int(r.below(kSnippetInsns - 4));
  uint32_t defined = kStatus;
  while (int(s.insns.size()) < n) {
    uint32_t family = r.below(10);
    Insn in = family < 5 ? integerInsn(r) : family < 6 ? stringInsn(r) : family < 8 ? x87Insn(r, depth) : sseInsn(r);
    fixFlags(in);
    if (in.consumes && defined != kStatus) {  // the flags defined first
      s.insns.push_back({"cmp " + std::string(kGpr[r.below(7)]) + ", " + kGpr[r.below(7)], kStatus, 0});
      defined = kStatus;
      if (int(s.insns.size()) == n) break;
    }
    depth += in.delta;
    defined = (defined & ~(in.writes | in.undefined)) | in.writes;
    s.insns.push_back(in);
  }
  return s;
}

// ---- the program text ----

// A deliberate fault after the snippets (none: the program ends normally).
struct Fault {
  const char* name;
  const char* text;
};
const std::vector<Fault> kFaults = {
    {"divide", "xor edx, edx\n  xor ecx, ecx\n  div ecx"},
    {"divide_overflow", "mov edx, 1\n  mov ecx, 1\n  div ecx"},
    {"idivide_overflow", "mov eax, 80000000h\n  cdq\n  mov ecx, -1\n  idiv ecx"},
    {"opcode", "ud2"},
    {"breakpoint", "int3"},
    {"overflow", "mov eax, 7FFFFFFFh\n  add eax, 1\n  into"},
    {"memory", "mov eax, [0F0000000h]"},
    {"tables", "mov [1008h], eax"},
    {"privileged", "mov eax, cr0"},
    {"selector", "mov ax, 0FFFh\n  mov ds, ax"},
    {"x87", "fninit\n  mov word [rec], 037Bh\n  fldcw [rec]\n  fld1\n  fldz\n  fdivp st1, st0\n  fwait"},
    {"halt", "cli\n  hlt"},
    {"stack_selector", "mov ax, ss\n  and ax, 0FFFCh\n  mov ss, ax"},
    {"far_jump", "jmp 0F8h:0"},

};

void emitSnippet(std::ostringstream& o, const Snippet& s, int index) {
  o << "snip" << index << ":\n";
  // The state: buffers, x87 stack, SSE registers, flags, registers.
  o << "  mov esi, sdata" << index << "\n  mov edi, rec + " << kBufAt << "\n  mov ecx, " << 2 * kBufferBytes
    << "\n  cld\n  rep movsb\n";
  o << "  fninit\n";
  for (size_t i = 0; i < s.fpu.size(); i++) o << "  fld qword [sdata" << index << " + " << 2 * kBufferBytes + 8 * i << "]\n";
  for (int i = 0; i < 4; i++) o << "  movdqu xmm" << i << ", [sdata" << index << " + " << 2 * kBufferBytes + 64 + 16 * i << "]\n";
  o << "  push dword " << hex(s.flags) << "\n  popfd\n";
  for (int i = 0; i < 7; i++) o << "  mov " << kGpr[i] << ", " << hex(s.gpr[i]) << "\n";
  for (size_t i = 0; i < s.insns.size(); i++) {
    o << "  " << s.insns[i].text << "\n";
    o << "  pushfd\n  pop dword [rec + " << kFlagsAt + 4 * i << "]\n";
  }
  for (int i = 0; i < 7; i++) o << "  mov [rec + " << kGprAt + 4 * i << "], " << kGpr[i] << "\n";
  o << "  fnsave [rec + " << kFpuAt << "]\n";
  for (int i = 0; i < 4; i++) o << "  movdqu [rec + " << kXmmAt + 16 * i << "], xmm" << i << "\n";
  o << "  stmxcsr [rec + " << kMxcsrAt << "]\n";
  o << "  call flush\n  ret\n";
}

void emitSnippetData(std::ostringstream& o, const Snippet& s, int index) {
  o << "sdata" << index << ":\n";
  for (uint8_t b : s.buf) o << "  db " << unsigned(b) << "\n";
  for (uint64_t d : s.fpu) o << "  dq " << hex(d) << "\n";
  for (size_t i = s.fpu.size(); i < 8; i++) o << "  dq 0\n";
  for (uint32_t l : s.xmm) o << "  dd " << hex(l) << "\n";
}

std::string programText(const std::vector<Snippet>& snippets, const Fault* fault) {
  std::ostringstream o;
  o << "BITS 32\nglobal _start\nsection .text\n_start:\n"
       "  mov ah, 3Ch\n  xor ecx, ecx\n  mov edx, recname\n  int 21h\n  jc .fail\n  mov [handle], ax\n";
  for (size_t i = 0; i < snippets.size(); i++) o << "  call snip" << i << "\n";
  if (fault) o << "  " << fault->text << "\n";
  o << "  mov ah, 3Eh\n  mov bx, [handle]\n  int 21h\n  mov ax, 4C00h\n  int 21h\n"
       ".fail:\n  mov ax, 4C01h\n  int 21h\n"
       // flush: the record to the file, then cleared for the next snippet
       "flush:\n  pushad\n  mov ah, 40h\n  mov bx, [handle]\n  mov ecx, "
    << kRecordSize << "\n  mov edx, rec\n  int 21h\n  mov edi, rec\n  mov ecx, " << kRecordSize
    << "\n  xor eax, eax\n  cld\n  rep stosb\n  popad\n  ret\n";
  for (size_t i = 0; i < snippets.size(); i++) emitSnippet(o, snippets[i], int(i));
  o << "section .data\nrecname db 'REC.BIN', 0\nhandle dw 0\nfconst:\n";
  for (double d : kDoubles) o << "  dq " << hex(doubleBits(d)) << "\n";
  for (size_t i = 0; i < snippets.size(); i++) emitSnippetData(o, snippets[i], int(i));
  o << "section .bss\nalignb 16\nrec resb " << kRecordSize << "\n";
  return o.str();
}

// ---- running ----

struct Run {
  int exit = -1;
  std::string err;
  std::vector<uint8_t> record;
};

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs argv with stdout and stderr to files in `dir`; the exit status.
int runCommand(const std::vector<std::string>& argv, const std::string& dir) {
  std::fflush(stdout);  // nothing of ours for the child to write again
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE* out = std::freopen("stdout", "w", stdout);
    FILE* err = std::freopen("stderr", "w", stderr);
    if (!out || !err) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Tools {
  std::string dosvm, stubit, work;
};

// Builds the program in dir/prog.exe; false (with the reason on stderr) when
// a tool fails.
bool build(const Tools& t, const std::string& dir, const std::string& text) {
  std::ofstream(dir + "/prog.asm") << text;
  if (runCommand({"nasm", "-f", "elf32", "prog.asm", "-o", "prog.exe"}, dir) != 0 ||
      runCommand({t.stubit, "prog.exe"}, dir) != 0) {
    std::fprintf(stderr, "cannot build %s/prog.asm: %s", dir.c_str(), readFile(dir + "/stderr").c_str());
    return false;
  }
  return true;
}

Run runOn(const Tools& t, const std::string& dir, const char* engine) {
  std::string root = dir + "/" + engine;
  mkdir(root.c_str(), 0755);
  unlink((root + "/REC.BIN").c_str());
  Run run;
  run.exit = runCommand({t.dosvm, "--engine", engine, "--timeout", "60", "--root", root, dir + "/prog.exe"}, root);
  run.err = readFile(root + "/stderr");
  std::string rec = readFile(root + "/REC.BIN");
  run.record.assign(rec.begin(), rec.end());
  return run;
}

// Two SSE registers, each half the same, or a NaN on both sides seen as
// doubles or as both its floats: which of two NaN operands an instruction
// gives back is the emulator's own (docs/dosvm.md, "Engines").
bool sameSse(const uint8_t* a, const uint8_t* b) {
  auto nan32 = [](const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v & 0x7F800000u) == 0x7F800000u && (v & 0x007FFFFFu);
  };
  auto nan64 = [](const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return (v & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (v & 0x000FFFFFFFFFFFFFull);
  };
  for (int half = 0; half < 16; half += 8) {
    const uint8_t *x = a + half, *y = b + half;
    if (std::memcmp(x, y, 8) == 0 || (nan64(x) && nan64(y))) continue;
    for (int lane = 0; lane < 8; lane += 4)
      if (std::memcmp(x + lane, y + lane, 4) != 0 && !(nan32(x + lane) && nan32(y + lane))) return false;
  }
  return true;
}

// What differs between the two records of snippet `s`, "" when nothing does.
std::string compareRecord(const Snippet& s, const uint8_t* a, const uint8_t* b) {
  std::ostringstream why;
  auto word = [](const uint8_t* p, int at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  };
  uint32_t defined = kStatus | DF;
  for (size_t i = 0; i < s.insns.size(); i++) {
    defined = (defined & ~(s.insns[i].writes | s.insns[i].undefined)) | s.insns[i].writes;
    uint32_t fa = word(a, kFlagsAt + 4 * int(i)) & defined, fb = word(b, kFlagsAt + 4 * int(i)) & defined;
    if (fa != fb) {
      why << "EFLAGS after instruction " << i + 1 << " (" << s.insns[i].text << "): " << hex(fa) << " / " << hex(fb) << "\n";
      return why.str();
    }
  }
  for (int i = 0; i < 7; i++)
    if (word(a, kGprAt + 4 * i) != word(b, kGprAt + 4 * i))
      why << kGpr[i] << ": " << hex(word(a, kGprAt + 4 * i)) << " / " << hex(word(b, kGprAt + 4 * i)) << "\n";
  // FNSAVE (32-bit protected mode): control word, status word, tag word,
  // then the instruction and operand pointers (not compared: where the
  // program's code lies is the same, the selectors are the host's on one
  // engine), then the eight registers.
  uint16_t cwA = uint16_t(word(a, kFpuAt)), cwB = uint16_t(word(b, kFpuAt));
  uint16_t swA = uint16_t(word(a, kFpuAt + 4)) & ~kX87StatusMask, swB = uint16_t(word(b, kFpuAt + 4)) & ~kX87StatusMask;
  uint16_t twA = uint16_t(word(a, kFpuAt + 8)), twB = uint16_t(word(b, kFpuAt + 8));
  if (cwA != cwB) why << "x87 control word: " << hex(cwA) << " / " << hex(cwB) << "\n";
  if (swA != swB) why << "x87 status word (masked): " << hex(swA) << " / " << hex(swB) << "\n";
  if (twA != twB) why << "x87 tag word: " << hex(twA) << " / " << hex(twB) << "\n";
  if (std::memcmp(a + kFpuAt + 28, b + kFpuAt + 28, 80) != 0) {
    why << "x87 registers differ:\n";
    for (int i = 0; i < 8; i++) {
      auto reg = [&](const uint8_t* p) {
        std::string t;
        for (int k = 9; k >= 0; k--) t += "0123456789ABCDEF"[p[kFpuAt + 28 + 10 * i + k] >> 4], t += "0123456789ABCDEF"[p[kFpuAt + 28 + 10 * i + k] & 15];
        return t;
      };
      why << "    st" << i << ": " << reg(a) << " / " << reg(b) << "\n";
    }
  }
  for (int i = 0; i < 4; i++)
    if (!sameSse(a + kXmmAt + 16 * i, b + kXmmAt + 16 * i)) why << "xmm" << i << " differs\n";
  uint32_t mxA = word(a, kMxcsrAt) & ~kMxcsrFlags, mxB = word(b, kMxcsrAt) & ~kMxcsrFlags;
  if (mxA != mxB) why << "MXCSR (masked): " << hex(mxA) << " / " << hex(mxB) << "\n";
  if (std::memcmp(a + kBufAt, b + kBufAt, 2 * kBufferBytes + 32) != 0) why << "memory differs\n";
  return why.str();
}

// Both engines on one program: the first snippet that differs (-1: none)
// and why; the exit codes and messages must match too.
struct Verdict {
  int snippet = -1;
  bool atEnd = false;  // the records agree, the ends (exit code, message) do not
  std::string why;
  bool skip = false;
};

Verdict judge(const Tools& t, const std::string& dir, const std::vector<Snippet>& snippets, const Fault* fault) {
  Verdict v;
  if (!build(t, dir, programText(snippets, fault))) {
    v.snippet = 0, v.why = "the program could not be built\n";
    return v;
  }
  Run u = runOn(t, dir, "unicorn"), n = runOn(t, dir, "native");
  if (n.err.find("the native engine cannot run here") != std::string::npos) {
    v.skip = true;
    return v;
  }
  for (size_t i = 0; i < snippets.size(); i++) {
    size_t at = i * kRecordSize;
    if (at + kRecordSize > u.record.size() || at + kRecordSize > n.record.size()) {
      if (u.record.size() != n.record.size()) v.snippet = int(i), v.why = "one engine wrote fewer records\n";
      break;
    }
    std::string why = compareRecord(snippets[i], u.record.data() + at, n.record.data() + at);
    if (!why.empty()) {
      v.snippet = int(i), v.why = why;
      return v;
    }
  }
  if (v.snippet < 0 && (u.exit != n.exit || u.err != n.err)) {
    v.snippet = int(snippets.size()) - 1, v.atEnd = true;
    v.why = "exit " + std::to_string(u.exit) + " / " + std::to_string(n.exit) + ", stderr:\n  unicorn: " + u.err +
            "  native:  " + n.err;
  }
  if (v.snippet < 0 && !fault && u.exit != 0) v.snippet = 0, v.why = "the program failed on both: " + u.err;
  return v;
}

// The shortest form of a snippet that still shows a disagreement: its
// instructions taken away one at a time while the engines still differ.
Snippet shrink(const Tools& t, const std::string& dir, Snippet s, const Fault* fault, std::string& why) {
  for (bool smaller = true; smaller;) {
    smaller = false;
    for (size_t i = 0; i < s.insns.size() && s.insns.size() > 1; i++) {
      Snippet trial = s;
      trial.insns.erase(trial.insns.begin() + long(i));
      if (!wellFormed(trial.insns, int(trial.fpu.size()))) continue;
      Verdict v = judge(t, dir, {trial}, fault);
      if (v.snippet >= 0) {
        s = trial, why = v.why, smaller = true;
        break;
      }
    }
  }
  return s;
}

std::string listing(const Snippet& s) {
  std::ostringstream o;
  o << "  start: ";
  for (int i = 0; i < 7; i++) o << kGpr[i] << "=" << hex(s.gpr[i]) << " ";
  o << "eflags=" << hex(s.flags) << "\n";
  for (const Insn& in : s.insns) o << "    " << in.text << "\n";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: dosvm_differential DOSVM STUBIT WORK_DIR\n");
    return 1;
  }
  // The tools run in the work directory: their paths made absolute.
  auto absolute = [](const char* path) {
    char* full = realpath(path, nullptr);
    std::string out = full ? full : path;
    std::free(full);
    return out;
  };
  mkdir(argv[3], 0755);
  Tools t{absolute(argv[1]), absolute(argv[2]), absolute(argv[3])};
  std::string dir = t.work;
  constexpr int kPrograms = 96, kSnippets = 150;
  int disagreements = 0, snippetsRun = 0;
  // Programs that end normally, then one per deliberate fault.
  for (int p = 0; p < kPrograms + int(kFaults.size()); p++) {
    Rng r(0x0D05u * 7919u + uint32_t(p));
    const Fault* fault = p >= kPrograms ? &kFaults[size_t(p - kPrograms)] : nullptr;
    std::vector<Snippet> snippets;
    for (int i = 0; i < (fault ? 2 : kSnippets); i++) snippets.push_back(makeSnippet(r));
    Verdict v = judge(t, dir, snippets, fault);
    if (v.skip) {
      std::printf("SKIP: the native engine cannot run here\n");
      return 77;
    }
    snippetsRun += int(snippets.size());
    if (v.snippet < 0) continue;
    disagreements++;
    std::string why = v.why;
    if (v.atEnd) {  // the end alone, after the smallest snippet there is
      Snippet none = snippets[0];
      none.insns.assign(1, Insn{"nop"});
      Verdict alone = judge(t, dir, {none}, fault);
      std::printf("DISAGREE program %d: the end%s%s\n  %s", p, fault ? " by the fault " : "", fault ? fault->name : "",
                  (alone.snippet >= 0 ? alone.why : why).c_str());
      continue;
    }
    Snippet small = shrink(t, dir, snippets[size_t(v.snippet)], fault, why);
    std::printf("DISAGREE program %d%s%s, snippet %d, shrunk to:\n%s  %s", p, fault ? " fault " : "",
                fault ? fault->name : "", v.snippet, listing(small).c_str(), why.c_str());
  }
  std::printf("%d programs, %d snippets: %d disagreement%s\n", kPrograms + int(kFaults.size()), snippetsRun,
              disagreements, disagreements == 1 ? "" : "s");
  return disagreements ? 1 : 0;
}
