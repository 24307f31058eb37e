// The loader on executables made in memory by the format's writer (each rule
// of the format broken once, a table of cases) and on damaged files where
// what matters is not a message: the memory a load costs is bounded by the
// file, however large the sizes it declares.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "exe_format.h"
#include "loader.h"
#include "machine.h"

using namespace dosvm;

namespace {

class Loader : public ::testing::Test {
 protected:
  Session session;
  Machine m{session, "", {}};
  void useMemory(uint32_t mib) {
    uint32_t size = mib << 20;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    m.adoptMemory(static_cast<uint8_t*>(p), size);  // the machine unmaps it
  }
  void SetUp() override { useMemory(session.opt.memoryMiB); }
  std::string loadFile(const std::string& name) {
    std::ifstream in(std::string(DOSVM_DAMAGED_DIR) + "/" + name, std::ios::binary);
    std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(b.empty()) << name;
    return loadImageBytes(m, name, b);
  }
};

// The peak memory of this process so far, in KiB.
long peakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A stub of 32 bytes: an MZ header declaring only itself.
std::vector<unsigned char> stub() {
  std::vector<unsigned char> s(32, 0);
  s[0] = 'M', s[1] = 'Z', s[2] = 32, s[4] = 1, s[8] = 2;
  return s;
}

// A program of two pages: code (its entry at +2, an absolute address of its
// data at +4), then data; labels given out of order.
std::vector<unsigned char> program(const std::function<void(exe::Header&)>& change = {},
                                   std::vector<uint32_t> relocations = {4}) {
  std::vector<unsigned char> image(0x1010, 0x90);
  uint32_t data = exe::kLinkBase + 0x1000;
  std::memcpy(image.data() + 4, &data, 4);
  exe::Header h;
  h.entry = exe::kLinkBase + 2;
  h.codeSize = 0x1000;
  h.zeroSize = 0x20;
  h.stackSize = exe::kStackMax;  // 3 MiB, all of the machine's stack space
  if (change) change(h);
  return exe::write(stub(), h, relocations, image, {{data, "table"}, {exe::kLinkBase + 2, "_start"}, {exe::kLinkBase, "top"}});
}

TEST_F(Loader, PlacesTheImageAtItsBaseWithItsLabelsSorted) {
  ASSERT_EQ(loadImageBytes(m, "p.exe", program()), "");
  EXPECT_EQ(m.image.entry, exe::kLinkBase + 2);
  EXPECT_EQ(m.image.low, exe::kLinkBase);
  EXPECT_EQ(m.image.codeHigh, exe::kLinkBase + 0x1000);
  EXPECT_EQ(m.image.high, exe::kLinkBase + 0x1030);
  uint32_t field;
  std::memcpy(&field, m.readSpan(exe::kLinkBase + 4, 4), 4);
  EXPECT_EQ(field, exe::kLinkBase + 0x1000) << "the relocation adds 0 at the link base";
  ASSERT_EQ(m.image.symbols.size(), 3u);
  EXPECT_EQ(m.image.symbols[0].name, "top");
  EXPECT_EQ(m.describeAddress(exe::kLinkBase + 3), "0x00400003 (_start+0x1)");
  EXPECT_EQ(m.describeAddress(exe::kLinkBase + 0x1004), "0x00401004 (table+0x4)");
}

// Each rule of the format, broken once: the message that follows the name.
TEST_F(Loader, RefusesEveryBrokenRule) {
  struct Case {
    const char* what;
    std::function<void(exe::Header&)> change;
    std::vector<uint32_t> relocations;
    const char* message;
  } cases[] = {
      {"version", [](exe::Header& h) { h.version = 2; }, {4}, "is of format version 2; this loader reads version 1"},
      {"header size", [](exe::Header& h) { h.headerSize = 60; }, {4}, "has a damaged payload header (header size 60)"},
      {"image outside", [](exe::Header& h) { h.imageOffset = 0xFFFFFFF0; }, {4},
       "is truncated or damaged: its image lies outside the file"},
      {"relocations outside", [](exe::Header& h) { h.relocCount = 0x40000000; }, {4},
       "is truncated or damaged: its relocation table lies outside the file"},
      {"symbols outside", [](exe::Header& h) { h.symbolSize = 0xFFFFFFFF; }, {4},
       "is truncated or damaged: its symbol table lies outside the file"},
      {"base", [](exe::Header& h) { h.linkBase += 0x10, h.entry += 0x10; }, {4},
       "has a link base that is not page-aligned (0x00400010)"},
      {"code size", [](exe::Header& h) { h.codeSize = 0x2000; }, {4}, "has a code part larger than its image"},
      {"entry in data", [](exe::Header& h) { h.entry = exe::kLinkBase + 0x1000; }, {4},
       "has its entry point outside its code (0x00401000)"},
      {"entry below", [](exe::Header& h) { h.entry = exe::kLinkBase - 1; }, {4},
       "has its entry point outside its code (0x003FFFFF)"},
      {"memory", [](exe::Header& h) { h.zeroSize = 0xFFFFF000; }, {4},
       "needs 4197377 KiB of memory, more than the 65536 KiB there are"},
      {"relocation", {}, {4, 0x100D}, "has a relocation outside its image (entry 1, offset 0x0000100D)"},
      {"below the machine's area", [](exe::Header& h) { h.linkBase = 0x1000, h.entry = 0x1002; }, {4},
       "is linked below the program area of the machine"},
      {"stack", [](exe::Header& h) { h.stackSize = 0x400000; }, {4},
       "wants a stack of 4096 KiB, more than the 3072 KiB of the machine"},
  };
  for (const Case& c : cases) {
    // Sizes changed in the header after writing: write() fills in offsets,
    // so the broken field is set again in the bytes.
    std::vector<unsigned char> b = program({}, c.relocations);
    exe::Payload p;
    std::string why;
    ASSERT_EQ(exe::locate(b, UINT32_MAX, 0, p, why), exe::Kind::Payload) << why;
    exe::Header h = p.header;
    if (c.change) c.change(h);
    std::memcpy(b.data() + p.offset, &h, sizeof h);
    EXPECT_EQ(loadImageBytes(m, "p.exe", b), std::string("p.exe ") + c.message) << c.what;
  }
}

TEST_F(Loader, AGigabyteOfZeroFilledMemoryIsNotTouched) {
  useMemory(2048);
  long before = peakKiB();
  ASSERT_EQ(loadFile("huge_zero.exe"), "");
  EXPECT_GE(m.image.high - m.image.low, 0x40000000u);
  EXPECT_LT(peakKiB() - before, 64 * 1024) << "KiB more at the peak";
}

TEST_F(Loader, ALargeSymbolTableCostsMemoryInProportion) {
  // 700 000 labels of one letter in a file of about 4 MiB: the labels cost
  // a few times the file (an entry of 6 bytes becomes an address and a
  // string), never the file times the labels.
  std::vector<exe::Symbol> labels(700000, exe::Symbol{exe::kLinkBase, "L"});
  exe::Header h;
  h.entry = exe::kLinkBase;
  h.codeSize = 0x1000;
  std::vector<unsigned char> b = exe::write(stub(), h, {}, std::vector<unsigned char>(0x1000, 0x90), labels);
  long before = peakKiB();
  ASSERT_EQ(loadImageBytes(m, "p.exe", b), "");
  EXPECT_EQ(m.image.symbols.size(), labels.size());
  EXPECT_LT(peakKiB() - before, long(b.size() / 1024) * 16) << "KiB more at the peak for a file of " << b.size();
}

}  // namespace
