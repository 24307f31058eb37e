// What dosvm relies on in the Unicorn it runs on (2.1): where EIP points in
// and after an interrupt hook, that EIP and EFLAGS written in the hook take
// effect, and that paging turns an access above memory into an exact page
// fault. A different Unicorn that breaks one of these fails here first.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kMem = 4 << 20;
constexpr uint32_t kCode = 0x1000;

struct Engine {
  uc_engine* uc = nullptr;
  std::vector<uint8_t> ram = std::vector<uint8_t>(kMem);
  std::vector<uint32_t> intNos, eips;
  uint32_t cr2 = 0;
  uint32_t newEip = 0, newFlags = 0;
  bool writeEip = false, writeFlags = false;

  explicit Engine(const std::vector<uint8_t>& code, bool paging = false) {
    EXPECT_EQ(uc_open(UC_ARCH_X86, UC_MODE_32, &uc), UC_ERR_OK);
    std::memcpy(ram.data() + kCode, code.data(), code.size());
    EXPECT_EQ(uc_mem_map_ptr(uc, 0, kMem, UC_PROT_ALL, ram.data()), UC_ERR_OK);
    if (paging) {
      // With no callbacks the region counts as unreadable and the access
      // fails before the page tables are asked; dosvm gives callbacks.
      EXPECT_EQ(uc_mmio_map(uc, kMem, 0x100000000ull - kMem, onHoleRead, this, nullptr, nullptr), UC_ERR_OK);
      uint32_t pd = 0x83;  // one 4 MiB page at 0, nothing else
      std::memcpy(ram.data() + 0x2000, &pd, 4);
      uint64_t cr3 = 0x2000, cr4 = 0x10, cr0 = 0;
      uc_reg_read(uc, UC_X86_REG_CR0, &cr0);
      cr0 = (cr0 & 0xFFFFFFFF) | 0x80000001;
      uc_reg_write(uc, UC_X86_REG_CR3, &cr3);
      uc_reg_write(uc, UC_X86_REG_CR4, &cr4);
      uc_reg_write(uc, UC_X86_REG_CR0, &cr0);
    }
    uc_hook h;
    EXPECT_EQ(uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(onIntr), this, 1, 0), UC_ERR_OK);
    uint32_t esp = 0x80000;
    uc_reg_write(uc, UC_X86_REG_ESP, &esp);
  }
  ~Engine() { uc_close(uc); }

  bool holeReached = false;
  static uint64_t onHoleRead(uc_engine*, uint64_t, unsigned, void* user) {
    static_cast<Engine*>(user)->holeReached = true;
    return 0;
  }

  static void onIntr(uc_engine* uc, uint32_t intno, void* user) {
    auto* e = static_cast<Engine*>(user);
    uint32_t eip = 0;
    uc_reg_read(uc, UC_X86_REG_EIP, &eip);
    uc_reg_read(uc, UC_X86_REG_CR2, &e->cr2);
    e->intNos.push_back(intno);
    e->eips.push_back(eip);
    if (intno < 32) return (void)uc_emu_stop(uc);  // a fault would repeat
    if (e->writeEip) uc_reg_write(uc, UC_X86_REG_EIP, &e->newEip), e->writeEip = false;
    if (e->writeFlags) uc_reg_write(uc, UC_X86_REG_EFLAGS, &e->newFlags), e->writeFlags = false;
  }

  uint32_t reg(int id) {
    uint32_t v = 0;
    uc_reg_read(uc, id, &v);
    return v;
  }
  uc_err run() { return uc_emu_start(uc, kCode, 0xFFFFFFFF, 0, 0); }
};

TEST(UnicornBehaviour, EipInTheHookIsTheInstructionAfterInt) {
  Engine e({0xCD, 0x21, 0xF4});  // INT 21h; HLT
  EXPECT_EQ(e.run(), UC_ERR_OK);
  ASSERT_EQ(e.intNos.size(), 1u);
  EXPECT_EQ(e.eips[0], kCode + 2);
  EXPECT_EQ(e.reg(UC_X86_REG_EIP), kCode + 3);  // ran on to the HLT
}

TEST(UnicornBehaviour, EipWrittenInTheHookIsWhereExecutionGoesOn) {
  // INT 21h; MOV EAX,1; HLT; at +0x10: MOV EAX,2; HLT
  Engine e({0xCD, 0x21, 0xB8, 1, 0, 0, 0, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0, 0xB8, 2, 0, 0, 0, 0xF4});
  e.writeEip = true;
  e.newEip = kCode + 0x10;
  EXPECT_EQ(e.run(), UC_ERR_OK);
  EXPECT_EQ(e.reg(UC_X86_REG_EAX), 2u);
}

TEST(UnicornBehaviour, FlagsWrittenInTheHookReachTheProgram) {
  // INT 21h; SETC AL; SETZ AH; HLT
  Engine e({0xCD, 0x21, 0x0F, 0x92, 0xC0, 0x0F, 0x94, 0xC4, 0xF4});
  e.writeFlags = true;
  e.newFlags = 0x202 | 0x1 | 0x40;
  EXPECT_EQ(e.run(), UC_ERR_OK);
  EXPECT_EQ(e.reg(UC_X86_REG_EAX) & 0xFFFF, 0x0101u);
}

TEST(UnicornBehaviour, DivideErrorReportsTheFaultingInstruction) {
  Engine e({0x31, 0xC9, 0x90, 0xF7, 0xF1, 0xF4});  // XOR ECX,ECX; NOP; DIV ECX
  e.run();
  ASSERT_EQ(e.intNos.size(), 1u);
  EXPECT_EQ(e.intNos[0], 0u);
  EXPECT_EQ(e.eips[0], kCode + 3);
}

TEST(UnicornBehaviour, AccessAboveMemoryIsAnExactPageFault) {
  Engine e({0x90, 0x90, 0xA1, 0, 0, 0, 0x70, 0xF4}, true);  // NOP; NOP; MOV EAX,[70000000h]
  e.run();
  ASSERT_EQ(e.intNos.size(), 1u);
  EXPECT_EQ(e.intNos[0], 14u);
  EXPECT_EQ(e.eips[0], kCode + 2);
  EXPECT_EQ(e.cr2, 0x70000000u);
  EXPECT_FALSE(e.holeReached);
}

}  // namespace
