// The strict numbers of dosvm's options at their edges: the largest value
// taken, the first refused, and texts that other readers would accept.
#include "option_numbers.h"

#include <gtest/gtest.h>

using namespace dosvm;

// Leading zeros are taken, so "007" gives 7, and the maximum itself is in range.
// 18446744073709551616 is UINT64_MAX + 1, a value that would wrap to 0 in 64 bits.
TEST(OptionNumbers, WholeNumbersAreDigitsWithinTheMaximum) {
  EXPECT_EQ(parseWholeNumber("0", 10), 0u);
  EXPECT_EQ(parseWholeNumber("10", 10), 10u);
  EXPECT_EQ(parseWholeNumber("007", 10), 7u);
  EXPECT_EQ(parseWholeNumber("18446744073709551615", UINT64_MAX), UINT64_MAX);
  EXPECT_FALSE(parseWholeNumber("11", 10));
  for (const char* text : {"18446744073709551616", "", " 1", "1 ", "+1", "-1", "0x1", "1e1", "1.0", "nan", "inf"})
    EXPECT_FALSE(parseWholeNumber(text, UINT64_MAX)) << text;
}

// The maximum is inclusive, and a decimal point needs digits on both sides, so "1." and ".5" are
// refused.
TEST(OptionNumbers, SecondsTakeAFractionButNothingElse) {
  EXPECT_EQ(parseSeconds("0.5", 100), 0.5);
  EXPECT_EQ(parseSeconds("100", 100), 100.0);
  for (const char* text : {"100.5", "1.", ".5", "1e2", "nan", "inf", "-1", "1s", "1,5", "", "0x10"})
    EXPECT_FALSE(parseSeconds(text, 100)) << text;
}

// The maximum bounds the product, not the digits: 1G is exactly 1 << 30 and passes, while 1025M is
// one MiB over. Units are upper-case powers of 1024.
TEST(OptionNumbers, ByteCountsTakeOneUnit) {
  EXPECT_EQ(parseByteCount("512", 1u << 30), 512u);
  EXPECT_EQ(parseByteCount("3K", 1u << 30), 3072u);
  EXPECT_EQ(parseByteCount("1G", 1u << 30), 1u << 30);
  for (const char* text : {"2G", "1025M", "1KK", "K", "1k", "1 M", "1T", "-1K"})
    EXPECT_FALSE(parseByteCount(text, 1u << 30)) << text;
}
