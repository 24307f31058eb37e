// The loader on damaged executables (damaged/, made by damaged/make.py)
// where what matters is not a message: a symbol table that the section
// table names 64 times is read once, so each label is there once.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <fstream>
#include <iterator>
#include <set>

#include "loader.h"
#include "machine.h"

using namespace dosvm;

namespace {

class LoaderDamaged : public ::testing::Test {
 protected:
  Session session;
  Machine m{session, "", {}};
  void SetUp() override {
    m.ramSize = session.opt.memoryMiB << 20;
    void* p = mmap(nullptr, m.ramSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    m.ram = static_cast<uint8_t*>(p);  // the machine unmaps it
  }
  std::string load(const std::string& name) {
    std::ifstream in(std::string(DOSVM_DAMAGED_DIR) + "/" + name, std::ios::binary);
    std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(b.empty()) << name;
    return loadImageBytes(m, name, b);
  }
};

TEST_F(LoaderDamaged, RepeatedSymbolTableGivesEachLabelOnce) {
  ASSERT_EQ(load("repeated_symtabs.exe"), "");
  std::set<std::string> names;
  for (const Symbol& s : m.image.symbols) EXPECT_TRUE(names.insert(s.name).second) << s.name << " twice";
  EXPECT_TRUE(names.count("iflabel3") && names.count("Sub2"));
  EXPECT_NE(m.describeAddress(m.image.entry).find("(_start)"), std::string::npos) << m.describeAddress(m.image.entry);
}

}  // namespace
