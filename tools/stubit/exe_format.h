// The executable that stubit writes and dosvm (and the real-mode stub) load:
// an MZ program (the stub) followed, at the end of the load image its header
// declares rounded up to 16 bytes, by the payload: a 64-byte header, the
// relocation table, the image (code, then data) and the symbol table.
// docs/dosvm.md "The executable format" describes every field.
//
// Both the writer and the readers go through this file, so the rules a
// loader applies are written once. The stub's loader, written in NASM, reads
// the constants below and the fields' offsets from exe_format.inc, which
// stub/exe_format_inc.cpp writes from this file at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exe {

constexpr uint32_t kMagic = 0x3233564F;   // "OV32"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kLinkBase = 0x00400000;
// The stack stubit asks for unless told otherwise (small enough for a 4 MiB
// machine), and the most it accepts: dosvm's fixed stack space.
constexpr uint32_t kStackWanted = 0x00100000;
constexpr uint32_t kStackMin = 0x1000;
constexpr uint32_t kStackMax = 0x00300000;
constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kMaxNameLength = 255;

// The payload header, field by field in file order.
struct Header {
  uint32_t magic = kMagic;
  uint32_t version = kVersion;
  uint32_t headerSize = kHeaderSize;
  uint32_t linkBase = kLinkBase;
  uint32_t entry = 0;          // absolute, as linked
  uint32_t imageOffset = 0;    // from the start of the payload header
  uint32_t imageSize = 0;      // bytes stored: code, then data
  uint32_t zeroSize = 0;       // zero-filled bytes after the image (bss)
  uint32_t codeSize = 0;       // the code part at the start of the image
  uint32_t relocOffset = 0;
  uint32_t relocCount = 0;     // 4-byte entries: offsets from the image start
  uint32_t symbolOffset = 0;   // 0 = no symbol table
  uint32_t symbolSize = 0;
  uint32_t stackSize = 0;      // 0 = the loader's default
};

struct Symbol {
  uint32_t address;
  std::string name;
};

// A payload found and checked in the bytes of a file.
struct Payload {
  uint32_t offset = 0;  // of the payload header in the file
  Header header;
};

// What `locate` says about bytes that hold no payload it can read.
enum class Kind { Payload, NotMz, MzWithoutPayload, Damaged };

// Finds the payload after the MZ stub and checks its header against every
// rule of the format: magic and version, the header size, each table inside
// the file, the entry inside the code part, the code part inside the image,
// the link base page-aligned, and image + zero-filled part + stack within
// `memory` bytes (the stack counts as `defaultStack` when the header asks
// for none). Answers Kind::Payload and fills `out`, or the kind of failure
// and, in `error`, what is wrong (a phrase that follows the file's name).
Kind locate(const std::vector<unsigned char>& file, uint64_t memory, uint32_t defaultStack, Payload& out,
            std::string& error);

// Checks every relocation of a located payload (o + 4 <= image size) and
// answers "" or what is wrong, as `locate` does.
std::string checkRelocations(const std::vector<unsigned char>& file, const Payload& p);

// Reads the symbol table of a located payload in file order; answers "" or
// what is wrong. Memory used is proportional to the table's size.
std::string readSymbols(const std::vector<unsigned char>& file, const Payload& p, std::vector<Symbol>& out);

// The bytes of a whole executable: `stub` (an MZ program), padded to the
// payload's offset, then header, relocations, image and symbols. The header's
// offsets, sizes and counts are filled in here.
std::vector<unsigned char> write(const std::vector<unsigned char>& stub, Header header,
                                 const std::vector<uint32_t>& relocations, const std::vector<unsigned char>& image,
                                 const std::vector<Symbol>& symbols);

// The offset of the payload after an MZ stub: the end of the load image its
// header declares, rounded up to 16. Answers 0 when `file` has no MZ header
// or one that declares less than its own fields.
uint64_t payloadOffset(const std::vector<unsigned char>& file);

}  // namespace exe
