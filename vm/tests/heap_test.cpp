/*
 * Checks that the heap reuses freed holes, merges neighbours and resizes blocks without moving
 * them.
 */
#include <gtest/gtest.h>

#include "machine.h"

using dosvm::Heap;

TEST(Heap, AllocatesFirstFitAndMergesOnRelease) {
  Heap h;
  // The second argument is the end address, not a size: 0x1000 bytes are free.
  h.reset(0x1000, 0x2000, 16);
  auto a = h.allocate(100), b = h.allocate(100), c = h.allocate(100);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, 0x1000u);
  // 100 rounds up to 112 (0x70) in units of 16.
  EXPECT_EQ(*b, 0x1070u);
  h.release(*b, 100);
  EXPECT_EQ(*h.allocate(50), 0x1070u);  // the hole is reused
  h.release(*a, 100);
  h.release(0x1070, 50);
  h.release(*c, 100);
  EXPECT_EQ(h.largestFree(), 0x1000u);  // all merged back
}

TEST(Heap, GrowsInPlaceOnlyIntoFreeSpace) {
  Heap h;
  h.reset(0, 0x1000, 16);
  auto a = h.allocate(32), b = h.allocate(32);
  // b begins where a ends, at 32.
  EXPECT_FALSE(h.growInPlace(*a, 32, 64));
  EXPECT_TRUE(h.growInPlace(*b, 32, 512));
  EXPECT_TRUE(h.growInPlace(*b, 512, 16));  // shrinking gives the rest back
  EXPECT_EQ(h.totalFree(), 0x1000u - 32 - 16);
  EXPECT_FALSE(h.allocate(0x2000).has_value());
}
