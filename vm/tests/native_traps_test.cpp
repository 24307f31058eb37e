#include "traps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dosvm::traps::decodeTrap;
using dosvm::traps::TrapKind;

// What the native engine serves when the guest's instruction faults at
// privilege 3, decoded from the bytes alone (EDX = 0x3DA for port forms).
TEST(NativeTraps, DecodesWhatTheMachineServes) {
  struct Case {
    std::vector<uint8_t> bytes;
    TrapKind kind;
    uint32_t length, vector, port;
    int size;
  } cases[] = {
      {{0xCD, 0x21}, TrapKind::Interrupt, 2, 0x21, 0, 1},     // INT 21h
      {{0xCD, 0x06}, TrapKind::Interrupt, 2, 6, 0, 1},        // INT 6, not an invalid opcode
      {{0xE4, 0x60}, TrapKind::PortIn, 2, 0, 0x60, 1},        // IN AL, 60h
      {{0xE5, 0x40}, TrapKind::PortIn, 2, 0, 0x40, 4},        // IN EAX, 40h
      {{0x66, 0xE5, 0x40}, TrapKind::PortIn, 3, 0, 0x40, 2},  // IN AX, 40h
      {{0xEC}, TrapKind::PortIn, 1, 0, 0x3DA, 1},             // IN AL, DX
      {{0xE6, 0x43}, TrapKind::PortOut, 2, 0, 0x43, 1},       // OUT 43h, AL
      {{0x66, 0xEF}, TrapKind::PortOut, 2, 0, 0x3DA, 2},      // OUT DX, AX
      {{0xEF}, TrapKind::PortOut, 1, 0, 0x3DA, 4},            // OUT DX, EAX
      {{0xFA}, TrapKind::Cli, 1, 0, 0, 1},
      {{0xFB}, TrapKind::Sti, 1, 0, 0, 1},
      {{0xF4}, TrapKind::Halt, 1, 0, 0, 1},
      // Prefixes the processor ignores for these instructions
      {{0x66, 0xCD, 0x21}, TrapKind::Interrupt, 3, 0x21, 0, 1},
      {{0xF3, 0xCD, 0x21}, TrapKind::Interrupt, 3, 0x21, 0, 1},
      {{0x2E, 0xCD, 0x21}, TrapKind::Interrupt, 3, 0x21, 0, 1},
      {{0x66, 0xF3, 0x2E, 0xCD, 0x10}, TrapKind::Interrupt, 5, 0x10, 0, 1},
      {{0x66, 0xFA}, TrapKind::Cli, 2, 0, 0, 1},
      {{0x66, 0xFB}, TrapKind::Sti, 2, 0, 0, 1},
      {{0x66, 0xF4}, TrapKind::Halt, 2, 0, 0, 1},
      {{0x3E, 0x66, 0xED}, TrapKind::PortIn, 3, 0, 0x3DA, 2},  // IN AX, DX: the size prefix after another
  };
  for (const Case& c : cases) {
    auto t = decodeTrap(c.bytes.data(), uint32_t(c.bytes.size()), 0x3DA);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.length, c.length);
    if (c.kind == TrapKind::Interrupt) EXPECT_EQ(t.vector, c.vector);
    if (c.kind == TrapKind::PortIn || c.kind == TrapKind::PortOut) {
      EXPECT_EQ(t.port, c.port);
      EXPECT_EQ(t.size, c.size);
    }
  }
}

// Anything else is the program's general protection fault: privileged
// instructions, LOCK (an invalid opcode on the processor), an instruction
// longer than 15 bytes, and bytes cut short at the end of memory.
TEST(NativeTraps, LeavesTheRestToTheFaultReport) {
  std::vector<std::vector<uint8_t>> cases = {
      {0x0F, 0x01, 0x15, 0, 0, 0, 0},  // LGDT
      {0x0F, 0x22, 0xC0},              // MOV CR0, EAX
      {0x8E, 0xD8},                    // MOV DS, AX (a bad selector)
      {0xCF},                          // IRETD to a bad frame
      {0xF0, 0xFA},                    // LOCK CLI
      {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0xCD, 0x21},  // 16 bytes
      {0x2E, 0xCD},                    // INT cut short after a prefix
      {0xCD},                          // INT cut short
      {0xE4},                          // IN AL, imm8 cut short
      {0x66},                          // a prefix alone
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(decodeTrap(bytes.data(), uint32_t(bytes.size()), 0).kind, TrapKind::Other);
  }
  EXPECT_EQ(decodeTrap(nullptr, 0, 0).kind, TrapKind::Other);
}

// INS and OUTS, with the prefixes the machine serves; anything else (an
// address-size or LOCK prefix, a prefix twice, bytes cut short) is not.
TEST(NativeTraps, DecodesStringIo) {
  using dosvm::traps::decodeStringIo;
  using dosvm::traps::StringIo;
  struct Case {
    std::vector<uint8_t> bytes;
    bool in, rep;
    int size;
    uint8_t segment;
    uint32_t length;
  } cases[] = {
      {{0x6C}, true, false, 1, 0, 1},                   // INSB
      {{0x6D}, true, false, 4, 0, 1},                   // INSD
      {{0x66, 0x6D}, true, false, 2, 0, 2},             // INSW
      {{0xF3, 0x6E}, false, true, 1, 0, 2},             // REP OUTSB
      {{0xF3, 0x66, 0x6F}, false, true, 2, 0, 3},       // REP OUTSW
      {{0x66, 0xF3, 0x6F}, false, true, 2, 0, 3},       // the prefixes in the other order
      {{0x26, 0xF3, 0x6F}, false, true, 4, 0x26, 3},    // REP OUTSD from ES:ESI
      {{0x64, 0x6E}, false, false, 1, 0x64, 2},         // OUTSB from FS:ESI
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StringIo s;
    ASSERT_TRUE(decodeStringIo(c.bytes.data(), uint32_t(c.bytes.size()), s));
    EXPECT_EQ(s.in, c.in);
    EXPECT_EQ(s.rep, c.rep);
    EXPECT_EQ(s.size, c.size);
    EXPECT_EQ(s.segment, c.segment);
    EXPECT_EQ(s.length, c.length);
  }
  std::vector<std::vector<uint8_t>> refused = {
      {0x67, 0x6C},        // 16-bit addresses
      {0xF0, 0x6E},        // LOCK
      {0xF3, 0xF3, 0x6E},  // REP twice
      {0xF3},              // cut short
      {0x6B},              // IMUL, beside the range
      {0x70},              // JO, beside the range
  };
  for (const auto& bytes : refused) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    StringIo s;
    EXPECT_FALSE(decodeStringIo(bytes.data(), uint32_t(bytes.size()), s));
  }
  StringIo s;
  EXPECT_FALSE(decodeStringIo(nullptr, 0, s));
}

namespace {

// Registers alone, as an engine keeps them; the rest of an engine is not
// used by serving a trap.
class RegisterEngine final : public dosvm::Engine {
 public:
  uint32_t regs[int(dosvm::Reg::Cr2) + 1] = {};
  void map(uint32_t, uint32_t, uint8_t*, bool) override {}
  void start(const dosvm::CpuStart&) override {}
  dosvm::RunResult run(uint64_t) override { return {}; }
  void stop() override {}
  void watchStops() override {}
  void abandon() override {}
  uint64_t executed() const override { return 0; }
  uint64_t takeExecuted() override { return 0; }
  void readRegs(uint32_t (&values)[dosvm::kRegBatch]) override {
    for (int i = 0; i < dosvm::kRegBatch; i++) values[i] = regs[i];
  }
  uint32_t reg(dosvm::Reg id) override { return regs[int(id)]; }
  void writeReg(dosvm::Reg id, uint32_t value) override { regs[int(id)] = value; }
  void invalidate(uint32_t, uint32_t) override {}
  void traceInstructions(InstructionHook) override {}
};

// The machine's side: what it was asked, and EIP as it saw it then.
class RecordingClient final : public dosvm::EngineClient {
 public:
  explicit RecordingClient(RegisterEngine& e) : engine(e) {}
  RegisterEngine& engine;
  std::vector<std::string> calls;
  uint32_t eipSeen = 0;
  uint32_t moveEipTo = 0;  // a service that moves EIP on (0: none)
  void onInterrupt(uint32_t vector) override { note("int " + std::to_string(vector)); }
  void onException(uint32_t vector) override { note("exception " + std::to_string(vector)); }
  uint32_t onPortIn(uint32_t port, int size) override {
    note("in " + std::to_string(port) + "/" + std::to_string(size));
    return 0xAABBCCDD;
  }
  void onPortOut(uint32_t port, int size, uint32_t value) override {
    note("out " + std::to_string(port) + "/" + std::to_string(size) + " " + std::to_string(value));
  }

 private:
  void note(std::string call) {
    calls.push_back(std::move(call));
    eipSeen = engine.regs[int(dosvm::Reg::Eip)];
    if (moveEipTo) engine.regs[int(dosvm::Reg::Eip)] = moveEipTo;
  }
};

}  // namespace

// Serving a trap as both engines do: EIP past the instruction before the
// machine is asked, the port's width of EAX read or written, CLI, STI and
// HLT left to the engine, anything else untouched (EDX = 0x3DA, EAX =
// 0x11223344, EIP = 0x1000, every port reads 0xAABBCCDD).
TEST(NativeTraps, ServesThroughTheEngineRegisters) {
  using dosvm::traps::Served;
  struct Case {
    std::vector<uint8_t> bytes;
    Served served;
    uint32_t eip, eax;
    std::vector<std::string> calls;
  } cases[] = {
      {{0xCD, 0x21}, Served::Done, 0x1002, 0x11223344, {"int 33"}},
      {{0x66, 0xCD, 0x10}, Served::Done, 0x1003, 0x11223344, {"int 16"}},
      {{0xE4, 0x60}, Served::Done, 0x1002, 0x112233DD, {"in 96/1"}},        // IN AL, 60h
      {{0x66, 0xE5, 0x40}, Served::Done, 0x1003, 0x1122CCDD, {"in 64/2"}},  // IN AX, 40h
      {{0xED}, Served::Done, 0x1001, 0xAABBCCDD, {"in 986/4"}},             // IN EAX, DX
      {{0xE6, 0x43}, Served::Done, 0x1002, 0x11223344, {"out 67/1 68"}},    // OUT 43h, AL
      {{0x66, 0xEF}, Served::Done, 0x1002, 0x11223344, {"out 986/2 13124"}},  // OUT DX, AX
      {{0xEF}, Served::Done, 0x1001, 0x11223344, {"out 986/4 287454020"}},    // OUT DX, EAX
      {{0xFA}, Served::Cli, 0x1001, 0x11223344, {}},
      {{0xFB}, Served::Sti, 0x1001, 0x11223344, {}},
      {{0x66, 0xF4}, Served::Halt, 0x1002, 0x11223344, {}},
      {{0x0F, 0x22, 0xC0}, Served::NotServed, 0x1000, 0x11223344, {}},  // MOV CR0, EAX
      {{0xCD}, Served::NotServed, 0x1000, 0x11223344, {}},              // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    RegisterEngine engine;
    RecordingClient client(engine);
    engine.regs[int(dosvm::Reg::Eip)] = 0x1000;
    engine.regs[int(dosvm::Reg::Eax)] = 0x11223344;
    engine.regs[int(dosvm::Reg::Edx)] = 0x3DA;
    auto t = decodeTrap(c.bytes.data(), uint32_t(c.bytes.size()), 0x3DA);
    EXPECT_EQ(dosvm::traps::serveTrap(t, engine, client), c.served);
    EXPECT_EQ(engine.regs[int(dosvm::Reg::Eip)], c.eip);
    EXPECT_EQ(engine.regs[int(dosvm::Reg::Eax)], c.eax);
    EXPECT_EQ(client.calls, c.calls);
    if (!c.calls.empty()) EXPECT_EQ(client.eipSeen, c.eip);  // the machine sees EIP past the instruction
  }
}

// A service that moves EIP on (a handler the machine enters) keeps it.
TEST(NativeTraps, ServiceMayMoveEip) {
  RegisterEngine engine;
  RecordingClient client(engine);
  client.moveEipTo = 0x5000;
  engine.regs[int(dosvm::Reg::Eip)] = 0x1000;
  const uint8_t intn[] = {0xCD, 0x31};
  auto t = decodeTrap(intn, 2, 0);
  EXPECT_EQ(dosvm::traps::serveTrap(t, engine, client), dosvm::traps::Served::Done);
  EXPECT_EQ(client.eipSeen, 0x1002u);
  EXPECT_EQ(engine.regs[int(dosvm::Reg::Eip)], 0x5000u);
}
