// The ways of services to guest memory: a read reaches memory and nothing
// outside it; a write also stays clear of the machine's own tables (from the
// descriptor table to the PSP) and of the guard page under the stack, and a
// refused write changes nothing; the tables change only inside their range.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <stdexcept>

#include "machine.h"

using namespace dosvm;

namespace {

constexpr uint32_t kMiB = 4;  // one 4 MiB page of guest memory
constexpr uint32_t kSize = kMiB << 20;

class GuestMemory : public ::testing::Test {
 protected:
  Session session;
  Machine m{session, "", {}};
  void SetUp() override {
    void* p = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    m.adoptMemory(static_cast<uint8_t*>(p), kSize);  // the machine unmaps it
  }
};

struct SpanCase {
  const char* what;
  uint32_t address, length;
  bool readable, writable;
};

const SpanCase kSpans[] = {
    {"first byte of memory", 0, 1, true, true},
    {"BIOS data area", kBdaBase + 0x6C, 4, true, true},
    {"last byte before the descriptor table", kGdtBase - 1, 1, true, true},
    {"a range ending inside the descriptor table", kGdtBase - 2, 4, true, false},
    {"descriptor table", kGdtBase, 8, true, false},
    {"page directory", kPageDirBase, 4, true, false},
    {"page table", kPageTableBase + 0x100, 4, true, false},
    {"vector stubs", kStubBase, 4, true, false},
    {"engine's system area", kSystemBase, 4, true, false},
    {"last byte before the PSP", kPspBase - 1, 1, true, false},
    {"PSP", kPspBase, 0x100, true, true},
    {"text screen", kTextBase, 4000, true, true},
    {"last byte under the guard page", kStackGuard - 1, 1, true, true},
    {"a range reaching into the guard page", kStackGuard - 4, 8, true, false},
    {"guard page", kStackGuard, 4, true, false},
    {"last byte of the guard page", kStackGuard + 0xFFF, 1, true, false},
    {"first byte above the guard page", kStackGuard + 0x1000, 4, true, true},
    {"a range across the guard page", kStackGuard - 0x100, 0x2000, true, false},
    {"last byte of memory", kSize - 1, 1, true, true},
    {"a range ending at the end of memory", kSize - 16, 16, true, true},
    {"a range one byte past the end", kSize - 16, 17, false, false},
    {"just above memory", kSize, 1, false, false},
    {"far above memory", 0x80000000u, 4, false, false},
    {"a range that wraps around 4 GiB", 0xFFFFFFF0u, 0x20, false, false},
    {"a length larger than memory", 0, kSize + 1, false, false},
};

TEST_F(GuestMemory, SpansReachOnlyWhatTheyMay) {
  ASSERT_EQ(m.ramSize(), kSize);
  for (const SpanCase& c : kSpans) {
    EXPECT_EQ(m.readSpan(c.address, c.length) != nullptr, c.readable) << c.what;
    EXPECT_EQ(m.writeSpan(c.address, c.length) != nullptr, c.writable) << c.what;
  }
}

// Where writeSpan refuses, write8/16/32 answer false and the bytes stay.
TEST_F(GuestMemory, RefusedWritesChangeNothing) {
  m.writeTable32(kGdtBase + 8, 0x11223344);
  EXPECT_FALSE(m.write32(kGdtBase + 8, 0xDEADBEEF));
  EXPECT_FALSE(m.write16(kGdtBase + 8, 0xBEEF));
  EXPECT_FALSE(m.write8(kGdtBase + 8, 0xEF));
  EXPECT_EQ(m.read32(kGdtBase + 8), 0x11223344u);
  EXPECT_FALSE(m.write32(kGdtBase - 2, 0xDEADBEEF));  // half in the table
  EXPECT_EQ(m.read16(kGdtBase - 2), 0u);
  EXPECT_EQ(m.read16(kGdtBase + 8), 0x3344u);
  EXPECT_FALSE(m.write32(kStackGuard + 8, 1));
  EXPECT_EQ(m.read32(kStackGuard + 8), 0u);
  EXPECT_FALSE(m.write32(kSize - 2, 0xDEADBEEF));  // past the end
  EXPECT_EQ(m.read16(kSize - 2), 0u);
  EXPECT_EQ(m.read32(kSize - 2), 0u);  // a read past the end answers 0

  EXPECT_TRUE(m.write32(kPspBase, 0xCAFEF00D));
  EXPECT_EQ(m.read32(kPspBase), 0xCAFEF00Du);
  EXPECT_EQ(m.read8(kPspBase + 3), 0xCAu);
}

// The tables' own write reaches the tables and nothing else: elsewhere it is
// a bug of the machine, not a write.
TEST_F(GuestMemory, TableWritesStayInTheTables) {
  m.writeTable32(kPageDirBase, 0x12345007);
  EXPECT_EQ(m.read32(kPageDirBase), 0x12345007u);
  m.writeTable32(kPspBase - 4, 0x01020304);
  EXPECT_EQ(m.read32(kPspBase - 4), 0x01020304u);
  EXPECT_THROW(m.writeTable32(kPspBase - 2, 1), std::logic_error);
  EXPECT_THROW(m.writeTable32(kPspBase, 1), std::logic_error);
  EXPECT_THROW(m.writeTable32(kGdtBase - 4, 1), std::logic_error);
  EXPECT_THROW(m.writeTable32(kTextBase, 1), std::logic_error);
  EXPECT_EQ(m.read32(kPspBase), 0u);
  EXPECT_EQ(m.read32(kGdtBase - 4), 0u);
  EXPECT_EQ(m.read32(kTextBase), 0u);
}

}  // namespace
