// INT 31h descriptor functions on the machine's descriptor table: a flat
// program rarely needs them, but the PSP and environment are reached by
// selector, and 0006h gives a selector's linear base.
#include "services.h"

namespace dosvm {

namespace {

constexpr uint16_t kErrInvalidSelector = 0x8022, kErrNoDescriptors = 0x8011;

void setBase(Machine& m, uint16_t sel, uint32_t base) {
  uint32_t at = kGdtBase + (sel & ~7u);
  uint32_t low = m.read32(at), high = m.read32(at + 4);
  m.writeTable32(at, (low & 0xFFFF) | (base & 0xFFFF) << 16);
  m.writeTable32(at + 4, (high & 0x00FFFF00) | ((base >> 16) & 0xFF) | (base & 0xFF000000));
}

// INT 31h AX=0000h: allocate descriptors (CX count; AX the first selector)
void allocateDescriptors(Machine& m) {
  uint32_t count = m.r.cx() ? m.r.cx() : 1;
  uint16_t first = m.findFreeSelectors(count);
  if (!first) return m.failWith(kErrNoDescriptors);
  for (uint32_t i = 0; i < count; i++) m.setDescriptor(uint16_t(first + i * 8), 0, 0, 0x92, 0x4);  // 32-bit data
  m.r.setAx(first);
  m.succeed();
}

// INT 31h AX=0001h: free descriptor (BX). The caller's CS and SS may not
// hold it; DS, ES, FS and GS that do (with any requested privilege) become
// 0, so no engine goes on with a segment that is gone.
void freeDescriptor(Machine& m) {
  uint16_t sel = m.r.bx();
  if (!m.selectorInUse(sel) || (sel & ~7u) < kFirstFreeSel) return m.failWith(kErrInvalidSelector);
  auto holds = [sel](uint16_t reg) { return (reg & ~3u) == (sel & ~3u); };
  if (holds(m.r.cs) || holds(m.r.ss)) return m.failWith(kErrInvalidSelector);
  for (uint16_t* reg : {&m.r.ds, &m.r.es, &m.r.fs, &m.r.gs})
    if (holds(*reg)) *reg = 0;
  m.writeTable32(kGdtBase + (sel & ~7u), 0);
  m.writeTable32(kGdtBase + (sel & ~7u) + 4, 0);
  m.succeed();
}

// INT 31h AX=0002h: segment to descriptor (BX real-mode segment; AX selector)
void segmentToDescriptor(Machine& m) {
  uint16_t sel = m.findFreeSelectors(1);
  if (!sel) return m.failWith(kErrNoDescriptors);
  m.setDescriptor(sel, uint32_t(m.r.bx()) << 4, 0xFFFF, 0x92, 0x0);
  m.r.setAx(sel);
  m.succeed();
}

// INT 31h AX=0003h: get selector increment (AX)
void selectorIncrement(Machine& m) {
  m.r.setAx(8);
  m.succeed();
}

// INT 31h AX=0006h: get segment base address (BX; CX:DX)
void getSegmentBase(Machine& m) {
  if (!m.selectorInUse(m.r.bx())) return m.failWith(kErrInvalidSelector);
  uint32_t base = m.segmentBase(m.r.bx());
  m.r.setCx(uint16_t(base >> 16));
  m.r.setDx(uint16_t(base));
  m.succeed();
}

// INT 31h AX=0007h: set segment base address (BX, CX:DX)
void setSegmentBase(Machine& m) {
  if (!m.selectorInUse(m.r.bx()) || (m.r.bx() & ~7u) < kFirstFreeSel) return m.failWith(kErrInvalidSelector);
  setBase(m, m.r.bx(), uint32_t(m.r.cx()) << 16 | m.r.dx());
  m.succeed();
}

// INT 31h AX=0008h: set segment limit (BX, CX:DX)
void setSegmentLimit(Machine& m) {
  uint16_t sel = m.r.bx();
  if (!m.selectorInUse(sel) || (sel & ~7u) < kFirstFreeSel) return m.failWith(kErrInvalidSelector);
  uint32_t limit = uint32_t(m.r.cx()) << 16 | m.r.dx(), at = kGdtBase + (sel & ~7u);
  bool pages = limit > 0xFFFFF;
  if (pages) limit >>= 12;
  uint32_t low = m.read32(at), high = m.read32(at + 4);
  m.writeTable32(at, (low & 0xFFFF0000) | (limit & 0xFFFF));
  m.writeTable32(at + 4, (high & 0xFF70FFFF) | (limit & 0xF0000) | (pages ? 0x00800000 : 0));
  m.succeed();
}

// INT 31h AX=000Bh: get descriptor (BX; ES:EDI 8 bytes)
void getDescriptor(Machine& m) {
  if (!m.selectorInUse(m.r.bx())) return m.failWith(kErrInvalidSelector);
  uint32_t p = m.linear(m.r.es, m.r.edi);
  if (!m.writable(p, 8)) return m.badPointer(p, 8);
  m.write32(p, m.read32(kGdtBase + (m.r.bx() & ~7u)));
  m.write32(p + 4, m.read32(kGdtBase + (m.r.bx() & ~7u) + 4));
  m.succeed();
}

}  // namespace

const std::vector<ServiceEntry> kDpmiDescriptorServices = {
    {0x0000, allocateDescriptors, "allocate descriptors"},
    {0x0001, freeDescriptor, "free descriptor"},
    {0x0002, segmentToDescriptor, "segment to descriptor"},
    {0x0003, selectorIncrement, "get selector increment"},
    {0x0006, getSegmentBase, "get segment base address"},
    {0x0007, setSegmentBase, "set segment base address"},
    {0x0008, setSegmentLimit, "set segment limit"},
    {0x000B, getDescriptor, "get descriptor"},
};

}  // namespace dosvm
