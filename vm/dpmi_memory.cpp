// INT 31h memory functions: extended memory blocks (0500h-0503h) from the heap
// above the program, and DOS memory blocks (0100h-0102h) below 640 KiB. New
// memory, and what a resize adds, is zero-filled; a resize keeps the contents.
#include <algorithm>
#include <cstring>

#include "services.h"
#include "trace.h"

namespace dosvm {

namespace {

constexpr uint16_t kErrNoMemory = 0x8013, kErrNoHandle = 0x8016, kErrInvalidValue = 0x8021, kErrInvalidHandle = 0x8023,
                   kErrDosNoMemory = 8, kErrDosBadBlock = 9;
// Blocks held at a time: keeps the free list, which every call walks, short.
constexpr size_t kMaxBlocks = 65536;

uint32_t sizeArg(const Regs& r) { return uint32_t(r.bx()) << 16 | r.cx(); }
uint32_t handleArg(const Regs& r) { return uint32_t(r.si()) << 16 | r.di(); }

void answerBlock(Machine& m, uint32_t handle, uint32_t address) {
  m.r.setBx(uint16_t(address >> 16));
  m.r.setCx(uint16_t(address));
  m.r.setSi(uint16_t(handle >> 16));
  m.r.setDi(uint16_t(handle));
  m.succeed();
}

// INT 31h AX=0500h: get free memory information (ES:EDI, 48 bytes)
void freeMemoryInfo(Machine& m) {
  uint32_t p = m.linear(m.r.es, m.r.edi);
  uint8_t* info = m.writeSpan(p, 48);
  if (!info) return m.badPointer(p, 48);
  if (!serviceInTime(m)) return;
  std::memset(info, 0xFF, 48);
  m.write32(p, m.heap.largestFree());
  m.write32(p + 0x14, m.heap.totalFree() / 4096);
  m.write32(p + 0x18, m.ramSize() / 4096);
  m.write32(p + 0x1C, m.heap.totalFree() / 4096);
  m.succeed();
}

// INT 31h AX=0501h: allocate memory block (BX:CX size; BX:CX address, SI:DI handle)
void allocateBlock(Machine& m) {
  uint32_t size = sizeArg(m.r);
  if (!serviceInTime(m)) return;  // each call walks the free list
  if (size == 0) return m.failWith(kErrInvalidValue);
  if (m.blocks.size() >= kMaxBlocks) return m.failWith(kErrNoHandle);
  std::optional<uint32_t> address = m.heap.allocate(size);
  if (!address) return m.failWith(kErrNoMemory);
  std::memset(m.writeSpan(*address, m.heap.roundUp(size)), 0, m.heap.roundUp(size));
  uint32_t handle = m.nextHandle++;
  m.blocks[handle] = {*address, size};
  DOSVM_TRACE(kTraceMem, "allocate %u bytes -> 0x%08X handle %08X", size, *address, handle);
  m.engine->growAddressCache(*address, *address + m.heap.roundUp(size));
  answerBlock(m, handle, *address);
}

// INT 31h AX=0502h: free memory block (SI:DI handle)
void freeBlock(Machine& m) {
  auto it = m.blocks.find(handleArg(m.r));
  if (it == m.blocks.end()) return m.failWith(kErrInvalidHandle);
  DOSVM_TRACE(kTraceMem, "free 0x%08X (%u bytes)", it->second.address, it->second.size);
  m.heap.release(it->second.address, it->second.size);
  m.blocks.erase(it);
  m.succeed();
}

// INT 31h AX=0503h: resize memory block (BX:CX new size, SI:DI handle; BX:CX
// address, SI:DI handle). The block may move; its contents go with it.
void resizeBlock(Machine& m) {
  uint32_t size = sizeArg(m.r), handle = handleArg(m.r);
  if (!serviceInTime(m)) return;
  auto it = m.blocks.find(handle);
  if (it == m.blocks.end()) return m.failWith(kErrInvalidHandle);
  if (size == 0) return m.failWith(kErrInvalidValue);
  MemoryBlock& b = it->second;
  uint32_t newRounded = m.heap.roundUp(size);
  if (!m.heap.growInPlace(b.address, b.size, size)) {
    std::optional<uint32_t> address = m.heap.allocate(size);
    if (!address) return m.failWith(kErrNoMemory);
    std::memmove(m.writeSpan(*address, b.size), m.readSpan(b.address, b.size), b.size);
    m.heap.release(b.address, b.size);
    b.address = *address;
  }
  // What the block gains (or keeps beyond its new end) reads as zero.
  uint32_t keep = std::min(b.size, size);
  std::memset(m.writeSpan(b.address + keep, newRounded - keep), 0, newRounded - keep);
  DOSVM_TRACE(kTraceMem, "resize handle %08X to %u bytes -> 0x%08X", handle, size, b.address);
  b.size = size;
  m.engine->growAddressCache(b.address, b.address + newRounded);
  answerBlock(m, handle, b.address);
}

// INT 31h AX=0100h: allocate DOS memory (BX paragraphs; AX segment, DX selector)
void allocateDos(Machine& m) {
  uint32_t size = uint32_t(m.r.bx()) * 16;
  std::optional<uint32_t> address = size ? m.dosHeap.allocate(size) : std::nullopt;
  uint16_t sel = address ? m.findFreeSelectors(1) : 0;
  if (!address || !sel) {
    if (address) m.dosHeap.release(*address, size);
    m.r.setBx(uint16_t(m.dosHeap.largestFree() / 16));
    return m.failWith(kErrDosNoMemory);
  }
  m.setDescriptor(sel, *address, size - 1, 0x92, 0x0);  // 16-bit data
  std::memset(m.writeSpan(*address, size), 0, size);
  m.dosBlocks[sel] = {*address, size};
  m.r.setAx(uint16_t(*address >> 4));
  m.r.setDx(sel);
  m.succeed();
}

// INT 31h AX=0101h: free DOS memory (DX selector)
void freeDos(Machine& m) {
  auto it = m.dosBlocks.find(m.r.dx());
  if (it == m.dosBlocks.end()) return m.failWith(kErrDosBadBlock);
  m.dosHeap.release(it->second.address, it->second.size);
  m.writeTable32(kGdtBase + it->first + 4, 0);
  m.writeTable32(kGdtBase + it->first, 0);
  m.dosBlocks.erase(it);
  m.succeed();
}

}  // namespace

const std::vector<ServiceEntry> kDpmiMemoryServices = {
    {0x0500, freeMemoryInfo, "get free memory information"},
    {0x0501, allocateBlock, "allocate memory block"},
    {0x0502, freeBlock, "free memory block"},
    {0x0503, resizeBlock, "resize memory block"},
    {0x0100, allocateDos, "allocate DOS memory block"},
    {0x0101, freeDos, "free DOS memory block"},
};

}  // namespace dosvm
