// A first-fit allocator over a range of guest memory with a free list that
// merges neighbours; blocks are multiples of the granule.
#include <algorithm>

#include "machine.h"

namespace dosvm {

// Shrinks the range inward to whole granules: with g 0x10, 0x1001..0x2FFF becomes 0x1010..0x2FF0.
// If nothing is left, the free list stays empty. g must not be zero.
void Heap::reset(uint32_t b, uint32_t e, uint32_t g) {
  begin = (b + g - 1) / g * g;
  end = e / g * g;
  granule = g;
  freeList.clear();
  if (end > begin) freeList[begin] = end - begin;
}

std::optional<uint32_t> Heap::allocate(uint32_t size) {
  // Checked before the rounding below, which works on the raw size.
  if (!couldFit(size)) return std::nullopt;
  size = roundUp(size ? size : 1);
  for (auto it = freeList.begin(); it != freeList.end(); ++it) {
    if (it->second < size) continue;
    // The block is cut from the low end, so the remainder keeps its place under a new key.
    uint32_t address = it->first, left = it->second - size;
    freeList.erase(it);
    if (left) freeList[address + size] = left;
    return address;
  }
  return std::nullopt;
}

// Needs the size the block was allocated with, since it is rounded the same way here. Freeing
// 0x1100..0x1200 between free 0x1000..0x1100 and 0x1200..0x1300 leaves one entry at 0x1000 of size
// 0x300.
void Heap::release(uint32_t address, uint32_t size) {
  size = roundUp(size ? size : 1);
  auto next = freeList.lower_bound(address);
  if (next != freeList.end() && address + size == next->first) {
    size += next->second;
    // erase gives the entry after the merged one, so std::prev below still finds the lower
    // neighbour.
    next = freeList.erase(next);
  }
  if (next != freeList.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == address) {
      prev->second += size;
      return;
    }
  }
  freeList[address] = size;
}

bool Heap::growInPlace(uint32_t address, uint32_t oldSize, uint32_t newSize) {
  if (!couldFit(newSize)) return false;
  oldSize = roundUp(oldSize ? oldSize : 1);
  newSize = roundUp(newSize ? newSize : 1);
  if (newSize <= oldSize) {
    if (newSize < oldSize) release(address + newSize, oldSize - newSize);
    return true;
  }
  // Growth needs a free block starting exactly at the old end; on failure nothing has changed.
  auto next = freeList.find(address + oldSize);
  uint32_t need = newSize - oldSize;
  if (next == freeList.end() || next->second < need) return false;
  uint32_t left = next->second - need;
  freeList.erase(next);
  if (left) freeList[address + newSize] = left;
  return true;
}

uint32_t Heap::largestFree() const {
  uint32_t best = 0;
  for (const auto& [address, size] : freeList) best = std::max(best, size);
  return best;
}

uint32_t Heap::totalFree() const {
  uint32_t total = 0;
  for (const auto& [address, size] : freeList) total += size;
  return total;
}

}  // namespace dosvm
