// Opening a library at its first use: the functions found, and the answers
// for a library that is missing or lacks a function.
#include "library_loader.h"

#include <gtest/gtest.h>

namespace dosvm {
namespace {

using Cosine = double (*)(double);

TEST(LibraryLoader, FindsTheFunctionsOfALibrary) {
  Cosine cosine = nullptr;
  EXPECT_EQ(openLibrary("libm.so.6", {{"cos", reinterpret_cast<void**>(&cosine)}}), "");
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(LibraryLoader, AMissingLibraryIsNamed) {
  Cosine cosine = nullptr;
  std::string why = openLibrary("libno-such-library.so.0", {{"cos", reinterpret_cast<void**>(&cosine)}});
  EXPECT_EQ(why.rfind("cannot load libno-such-library.so.0: ", 0), 0u) << why;
  EXPECT_EQ(cosine, nullptr);
}

// A library without one of the functions is not used at all: the slots
// filled before the missing one are emptied again.
TEST(LibraryLoader, ALibraryWithoutAFunctionLeavesEverySlotEmpty) {
  Cosine cosine = nullptr, other = nullptr;
  std::string why = openLibrary("libm.so.6", {{"cos", reinterpret_cast<void**>(&cosine)},
                                              {"no_such_function", reinterpret_cast<void**>(&other)}});
  EXPECT_EQ(why, "libm.so.6 has no function no_such_function (too old a version?)");
  EXPECT_EQ(cosine, nullptr);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace dosvm
