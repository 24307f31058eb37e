// One line of compiled code as the optimiser sees it: its kind, its
// mnemonic and operands, and what it reads and writes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace opt {

// The eight 32-bit registers in encoding order; a mask has bit r for
// register r, and kFlags stands for the arithmetic flags.
enum Reg { EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI, kNoReg = -1 };
constexpr uint32_t kFlags = 1u << 8;
constexpr uint32_t kAllRegs = 0xFFu;
constexpr uint32_t kEverything = kAllRegs | kFlags;

enum class LineKind {
  kEmpty,      // dropped, or blank
  kStatement,  // the comment that opens a BASIC statement: no register is live there
  kComment,    // another comment
  kLabel,      // "name:"
  kRaw,        // the user's assembler: reads and writes everything
  kOp,         // an instruction
};

enum class OperandKind { kNone, kReg32, kRegPart, kImm, kSymbol, kMemNamed, kMemComputed };

struct Operand {
  OperandKind kind = OperandKind::kNone;
  int reg = kNoReg;          // kReg32, kRegPart: the full register
  int64_t value = 0;         // kImm
  std::string text;          // as written
  std::string name;          // kMemNamed: the name inside the brackets
  uint32_t addressRegs = 0;  // kMemComputed: registers in the address
  bool sized = false;        // a memory operand written with its size (DWORD [x])
};

// What an instruction does, as far as the optimiser needs to know.
enum class Flow { kNone, kJump, kBranch, kCall, kReturn, kOpaque };

struct Line {
  LineKind kind = LineKind::kEmpty;
  std::string op;            // upper case mnemonic
  Operand a, b, c;           // up to three operands
  int operands = 0;
  std::string target;        // kJump, kBranch: the label jumped to
  Flow flow = Flow::kNone;
  uint32_t reads = 0, writes = 0;  // register masks (with kFlags)
  bool readsMemory = false;        // through a computed address or the stack
  bool writesMemory = false;       // anything but a tracked variable (see below)
  std::string storesTo;            // the tracked variable MOV [v], r32 sets to the register
  std::string clobbers;            // a tracked variable changed otherwise (ADD [v], r)
  bool mayFault = false;           // a division or a computed memory access
};

Line Analyse(std::string_view text, bool raw);

// A double word variable of the compiler's own whose address no instruction
// of the compiled code computes: only stores by name change it (POKE and
// the user's assembler are covered by the rules of the optimiser).
bool IsTrackedVariable(std::string_view name);

int RegisterNumber(std::string_view name, bool& full);  // kNoReg when no register
const char* RegisterName(int reg);

}  // namespace opt
