// The object tables: limits, search order, long names and the declaration
// lines they write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/objects.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/state.h"

namespace fs = std::filesystem;

namespace {
// Gives each test fresh compiler state and a scratch directory. A test calls Start first, then
// declares, and reads Data at most once, at its end.
class Objects : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("orvik-objects-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ResetState();
    g.TempDir = dir_.string();
  }
  // Closes the outputs before their directory goes. After Data they are closed already, so closing
  // twice has to be harmless.
  void TearDown() override {
    CloseWorkOutputs();
    fs::remove_all(dir_);
  }
  // MaxObjects is set before CreateTables, so the tables are made under the limit the test asks
  // for. A failed ASSERT leaves only this helper, not the test that called it.
  void Start(int maxObjects) {
    g.MaxObjects = maxObjects;
    CreateTables();
    ASSERT_TRUE(OpenWorkOutputs());
  }
  // Closing first puts buffered text on disk; nothing declared afterwards can reach the file.
  std::string Data() {
    CloseWorkOutputs();
    std::ifstream in(dir_ / "Data.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Gives the number carried by the CompileStop that f throws, or 0 when f returns normally. The
  // parameter is a plain function pointer, so the lambdas passed in cannot capture.
  int ErrorOf(void (*f)()) {
    try {
      f();
    } catch (const CompileStop& stop) {
      return stop.error;
    }
    return 0;
  }
  fs::path dir_;
};

// An apostrophe would end the quoted text, so it is written as its character code 39 between the
// pieces. An apostrophe at either end leaves no empty '' piece.
TEST_F(Objects, LiteralsWithApostrophesAreWrittenAsTheAssemblerReadsThem) {
  Start(100);
  DeclareLiteral("it's");
  DeclareLiteral("'a");
  DeclareLiteral("a'");
  DeclareLiteral("plain text");
  EXPECT_EQ(
      "Inmd0 DB 'it', 39, 's'\r\n"
      "Inmd1 DB 39, 'a'\r\n"
      "Inmd2 DB 'a', 39\r\n"
      "Inmd3 DB 'plain text'\r\n",
      Data());
}

// Numbering starts at 0 for each kind. A minus sign takes the place of the second blank (DD  0, DD
// -5), and the constant writes no line at all.
TEST_F(Objects, DeclarationLinesOfEachKind) {
  Start(100);
  DeclareObject("i", kInteger, 0);
  DeclareObject("l0", kLong, 0);
  DeclareObject("l1", kLong, 0);
  DeclareObject("l2", kLong, -5);
  DeclareObject("arr", kArray, 4);
  DeclareObject("s", kString, 1);
  DeclareObject("k", kConstant, 7);
  EXPECT_EQ(
      "IntVar0 DW  0\r\n"
      "LongVar0 DD  0\r\nLongVar1 DD  0\r\nLongVar2 DD -5\r\n"
      "ArrayOffset0 DD 0\r\nArrayHandle0 DD 0\r\n"
      "StringOffset0 DD 0\r\nStringHandle0 DD 0\r\nStringMax0 DD 0\r\n",
      Data());
  // The tables still answer after the outputs are closed, and capitals find names declared in
  // small letters.
  EXPECT_EQ(4, ArrayElementType("ARR"));
  EXPECT_EQ(1, StringArrayFlag("S"));
  ObjectRef k = LookupObject(std::string_view("K"));
  EXPECT_EQ(kConstant, k.kind);
  EXPECT_EQ(7, ConstantValue(k.number));
}

TEST_F(Objects, WithMaxOneTwoIntegersFitAndTheThirdIsRefused) {
  Start(1);
  DeclareObject("a", kInteger, 0);
  DeclareObject("b", kInteger, 0);
  EXPECT_EQ(3, ErrorOf([] { DeclareObject("c", kInteger, 0); }));
  // TRUE and FALSE are there all the same.
  EXPECT_EQ(kConstant, LookupObject(std::string_view("true")).kind);
  // The number is the place in the constant table, not the value, which ConstantValue gives.
  EXPECT_EQ(1, LookupObject(std::string_view("False")).number);
}

// c0 to c48 fit beside TRUE and FALSE; the next constant stops with error 3.
TEST_F(Objects, ConstantTableHoldsFortyNineMoreWithTheDefaultSize) {
  Start(100);
  for (int i = 0; i < 49; ++i) DeclareObject("c" + std::to_string(i), kConstant, i);
  EXPECT_EQ(3, ErrorOf([] { DeclareObject("one_too_many", kConstant, 0); }));
}

// A long is found before a string of the same name. The longs x, y and Y take numbers 0, 1 and 2,
// so looking up y gives 1, the earlier of the two equal names.
TEST_F(Objects, SearchOrderAndLowestNumberWin) {
  Start(100);
  DeclareObject("x", kString, 0);
  DeclareObject("x", kLong, 0);
  DeclareObject("y", kLong, 0);
  DeclareObject("Y", kLong, 0);
  EXPECT_EQ(kLong, LookupObject(std::string_view("X")).kind);
  EXPECT_EQ(1, LookupObject(std::string_view("y")).number);
  std::string name = "MixedCase";
  LookupObject(name);
  EXPECT_EQ("mixedcase", name);  // the name is lowered in place
}

// Both label names begin with the same 30 letters q, so asking for the second finds the first,
// number 0.
TEST_F(Objects, NamesLongerThanThirtyCharactersAreFoundAgain) {
  Start(100);
  std::string longName(35, 'q');
  DeclareObject(longName, kLong, 0);
  EXPECT_EQ(kLong, LookupObject(std::string_view(longName)).kind);
  DefineLabel(longName + "_label");
  EXPECT_EQ(0, LabelNumber(longName + "_other"));  // the same first 30 characters
}

// A name of another kind and a name that was not declared give the same error.
TEST_F(Objects, ArrayOrStringQueriesOfOtherNamesAreError4) {
  Start(100);
  DeclareObject("n", kLong, 0);
  EXPECT_EQ(4, ErrorOf([] { ArrayElementType("n"); }));
  EXPECT_EQ(4, ErrorOf([] { StringArrayFlag("missing"); }));
}
}  // namespace
