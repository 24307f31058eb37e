/*
 * Reads and writes executables made of an MZ stub followed by a payload: header, relocation table,
 * image and optional symbol table. locate finds the payload behind the stub and checks the header
 * against the file size and the memory; checkRelocations and readSymbols rely on those checks and
 * must come after it. write lays out the same format, and both directions use payloadOffset to
 * place the header. Offsets in the header count from the header itself, not from the file's start.
 */
#include "exe_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace exe {

namespace {

// Copies the bytes because an offset need not be aligned, as with symbol entries of varying
// length. There is no bounds check; callers check the range first.
uint32_t get32(const std::vector<unsigned char>& b, uint64_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void put32(std::vector<unsigned char>& b, uint64_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// Whether `size` bytes at `offset` from the payload header lie inside the file.
bool inFile(const std::vector<unsigned char>& file, const Payload& p, uint64_t offset, uint64_t size) {
  // The header's 32-bit fields are added as 64-bit values, so a huge offset or size cannot wrap
  // round and pass.
  return p.offset + offset + size <= file.size();
}

// The header's fields are dwords in file order, without padding, followed
// by reserved bytes.
static_assert(sizeof(Header) == 56, "the header's fields are 14 dwords");

std::string checkHeader(const std::vector<unsigned char>& file, const Payload& p, uint64_t memory,
                        uint32_t defaultStack) {
  const Header& h = p.header;
  // Comes first, since the other fields can be trusted to have this layout only in the version
  // known here.
  if (h.version != kVersion)
    return "is of format version " + std::to_string(h.version) + "; this loader reads version " +
           std::to_string(kVersion);
  if (h.headerSize < kHeaderSize || !inFile(file, p, 0, h.headerSize))
    return "has a damaged payload header (header size " + std::to_string(h.headerSize) + ")";
  if (!inFile(file, p, h.imageOffset, h.imageSize)) return "is truncated or damaged: its image lies outside the file";
  if (!inFile(file, p, h.relocOffset, uint64_t(h.relocCount) * 4))
    return "is truncated or damaged: its relocation table lies outside the file";
  if (h.symbolOffset != 0 && !inFile(file, p, h.symbolOffset, h.symbolSize))
    return "is truncated or damaged: its symbol table lies outside the file";
  if (h.linkBase % kPageSize != 0) return "has a link base that is not page-aligned (" + hex(h.linkBase) + ")";
  if (h.codeSize > h.imageSize) return "has a code part larger than its image";
  // The first test keeps the subtraction from wrapping below zero. As codeSize is at most
  // imageSize, an accepted entry also lies in the image.
  if (h.entry < h.linkBase || h.entry - h.linkBase >= h.codeSize)
    return "has its entry point outside its code (" + hex(h.entry) + ")";
  // A stack size of 0 takes the loader's default. The sum is 64-bit, so large sizes cannot wrap to
  // a small need.
  uint64_t needed = uint64_t(h.imageSize) + h.zeroSize + (h.stackSize ? h.stackSize : defaultStack);
  if (needed > memory)
    return "needs " + std::to_string((needed + 1023) >> 10) + " KiB of memory, more than the " +
           std::to_string(memory >> 10) + " KiB there are";
  return "";
}

}  // namespace

uint64_t payloadOffset(const std::vector<unsigned char>& file) {
  if (file.size() < 6 || file[0] != 'M' || file[1] != 'Z') return 0;
  uint32_t lastPage = file[2] | file[3] << 8, pages = file[4] | file[5] << 8;
  uint64_t end = uint64_t(pages) * 512;
  // A nonzero lastPage says how many bytes of the final 512-byte page are used. With 3 pages and
  // lastPage 90 the stub ends at 1536 - 512 + 90 = 1114, and the payload starts at 1120, the next
  // multiple of 16.
  if (lastPage != 0) end = end < 512 ? 0 : end - 512 + (lastPage & 511);
  return end < 28 ? 0 : (end + 15) & ~uint64_t(15);  // 28: the MZ header's fields
}

Kind locate(const std::vector<unsigned char>& file, uint64_t memory, uint32_t defaultStack, Payload& out,
            std::string& error) {
  uint64_t at = payloadOffset(file);
  // payloadOffset gives 0 both for a missing signature and for unusable size fields; looking at
  // the signature again tells the two apart.
  if (at == 0 && file.size() >= 2 && file[0] == 'M' && file[1] == 'Z')
    return error = "has a damaged MZ header", Kind::Damaged;
  if (at == 0) return error = "has no MZ header", Kind::NotMz;
  if (at + kHeaderSize > file.size()) return error = "is truncated after its stub (no payload)", Kind::Damaged;
  out.offset = uint32_t(at);
  std::memcpy(&out.header, file.data() + at, sizeof(Header));
  if (out.header.magic != kMagic) return error = "is a DOS program without the payload of stubit", Kind::MzWithoutPayload;
  error = checkHeader(file, out, memory, defaultStack);
  return error.empty() ? Kind::Payload : Kind::Damaged;
}

std::string checkRelocations(const std::vector<unsigned char>& file, const Payload& p) {
  const Header& h = p.header;
  for (uint32_t i = 0; i < h.relocCount; i++) {
    // Reads without a bounds check, as locate has already found the whole table inside the file.
    uint32_t o = get32(file, p.offset + uint64_t(h.relocOffset) + 4 * uint64_t(i));
    // A relocation patches four bytes, so its last byte must lie in the image too: in an image of
    // 100 bytes, offset 96 is the highest allowed.
    if (uint64_t(o) + 4 > h.imageSize)
      return "has a relocation outside its image (entry " + std::to_string(i) + ", offset " + hex(o) + ")";
  }
  return "";
}

std::string readSymbols(const std::vector<unsigned char>& file, const Payload& p, std::vector<Symbol>& out) {
  out.clear();
  const Header& h = p.header;
  if (h.symbolOffset == 0) return "";
  uint64_t start = p.offset + uint64_t(h.symbolOffset), end = start + h.symbolSize;
  // The entries are counted first, so that the labels take one allocation.
  size_t count = 0;
  // An entry is a 4-byte address, a length byte and the name without a terminator, so "main" takes
  // 9 bytes.
  for (uint64_t at = start; at < end; at += 5 + file[at + 4], count++) {
    // Six bytes are the smallest entry, with a one-letter name; this test also makes the length
    // byte readable for the next ones.
    if (end - at < 6) return "has a damaged symbol table (an entry crosses its end)";
    if (file[at + 4] == 0) return "has a damaged symbol table (a name of length 0)";
    if (end - at - 5 < file[at + 4]) return "has a damaged symbol table (an entry crosses its end)";
  }
  out.reserve(count);
  // Needs no checks of its own, since the first pass has walked the same entries.
  for (uint64_t at = start; at < end; at += 5 + file[at + 4])
    out.push_back({get32(file, at), std::string(reinterpret_cast<const char*>(file.data() + at + 5), file[at + 4])});
  return "";
}

std::vector<unsigned char> write(const std::vector<unsigned char>& stub, Header h,
                                 const std::vector<uint32_t>& relocations, const std::vector<unsigned char>& image,
                                 const std::vector<Symbol>& symbols) {
  std::vector<unsigned char> out(stub);
  // Cuts or pads the stub to the place where payloadOffset will look for the header when the file
  // is read.
  out.resize(payloadOffset(stub), 0);
  uint64_t base = out.size();
  h.headerSize = kHeaderSize;
  h.relocOffset = kHeaderSize;
  h.relocCount = uint32_t(relocations.size());
  // Rounds up to a multiple of 16: a relocation table ending at 76 puts the image at 80.
  h.imageOffset = (h.relocOffset + 4 * h.relocCount + 15) & ~15u;
  h.imageSize = uint32_t(image.size());
  h.symbolOffset = h.imageOffset + h.imageSize;
  // Makes room for the header, tables and image at once; the zeros remain in the gaps and reserved
  // bytes.
  out.resize(base + h.symbolOffset, 0);
  for (size_t i = 0; i < relocations.size(); i++) put32(out, base + h.relocOffset + 4 * i, relocations[i]);
  if (!image.empty()) std::memcpy(out.data() + base + h.imageOffset, image.data(), image.size());
  for (const Symbol& s : symbols) {
    size_t n = std::min<size_t>(s.name.size(), kMaxNameLength);
    // An empty name is left out because readSymbols refuses length 0.
    if (n == 0) continue;
    size_t at = out.size();
    out.resize(at + 5 + n);
    put32(out, at, s.address);
    out[at + 4] = uint8_t(n);
    std::memcpy(out.data() + at + 5, s.name.data(), n);
  }
  h.symbolSize = uint32_t(out.size() - base - h.symbolOffset);
  // Offset 0 is the mark for "no symbol table" that checkHeader and readSymbols test.
  if (h.symbolSize == 0) h.symbolOffset = 0;
  // The header goes in last, as symbolSize is known only after the names are written.
  std::memcpy(out.data() + base, &h, sizeof(Header));
  return out;
}

}  // namespace exe
