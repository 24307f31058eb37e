#include "loader.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "exe_format.h"
#include "machine.h"

namespace dosvm {

namespace {

// The stack dosvm gives every program: 3 MiB below the image, its lowest
// page the unmapped guard.
constexpr uint32_t kStackSpace = kStackTop - kStackGuard;

// Why bytes without an MZ header are not a program of this machine.
std::string notMz(const std::string& path, const std::vector<unsigned char>& b) {
  Elf32_Ehdr eh;
  if (b.size() < sizeof eh || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0)
    return path + " is not an executable made by stubit (no MZ header)";
  std::memcpy(&eh, b.data(), sizeof eh);
  if (eh.e_type == ET_REL) return path + " is an object file, not an executable: run stubit on it first";
  if (eh.e_type == ET_EXEC)
    return path + " is an ELF executable of an earlier stubit: rebuild it with this stubit (orvik -exe or stubit)";
  return path + " is not an executable made by stubit (an ELF file)";
}

// Where dosvm places the image (at its link base, above the machine's own
// tables and stack, inside guest memory), or why it cannot.
std::string checkPlace(Machine& m, const std::string& path, const exe::Header& h) {
  if (h.linkBase < kImageBase) return path + " is linked below the program area of the machine";
  if (!m.inRam(h.linkBase, h.imageSize) || !m.inRam(h.linkBase + h.imageSize, h.zeroSize))
    return path + " does not fit in guest memory at its address (try a larger --memory)";
  if (h.stackSize > kStackSpace)
    return path + " wants a stack of " + std::to_string(h.stackSize >> 10) + " KiB, more than the " +
           std::to_string(kStackSpace >> 10) + " KiB of the machine";
  return "";
}

}  // namespace

bool isExecutableFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b(sizeof(Elf32_Ehdr));
  if (!in.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()))) return false;
  if (std::memcmp(b.data(), ELFMAG, SELFMAG) == 0) return b[EI_CLASS] == ELFCLASS32 && b[16] == ET_EXEC;
  uint64_t at = exe::payloadOffset(b);
  char magic[4];
  return at != 0 && in.seekg(std::streamoff(at)) && in.read(magic, 4) && std::memcmp(magic, "OV32", 4) == 0;
}

std::string loadImage(Machine& m) {
  const std::string& path = m.hostProgram;
  // A program started by SHELL is opened through its descriptor: messages
  // name it as the program that started it did.
  const std::string& shown = m.parent ? m.dosProgramPath : path;
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + shown + ": " + std::strerror(errno);
  // A file larger than guest memory cannot be a program of this machine:
  // say so before reading it all.
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > m.ramSize())
    return shown + " is larger than guest memory (" + std::to_string(size >> 20) + " MiB; try a larger --memory)";
  std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return loadImageBytes(m, shown, b);
}

std::string loadImageBytes(Machine& m, const std::string& path, const std::vector<unsigned char>& b) {
  exe::Payload p;
  std::string why;
  switch (exe::locate(b, m.ramSize(), kStackSpace, p, why)) {
    case exe::Kind::Payload: break;
    case exe::Kind::NotMz: return notMz(path, b);
    case exe::Kind::MzWithoutPayload: return path + " is not an executable made by stubit (an MZ program without its payload)";
    case exe::Kind::Damaged: return path + " " + why;
  }
  const exe::Header& h = p.header;
  if (std::string error = checkPlace(m, path, h); !error.empty()) return error;
  if (std::string error = exe::checkRelocations(b, p); !error.empty()) return path + " " + error;
  std::vector<Symbol> symbols;
  if (std::string error = exe::readSymbols(b, p, symbols); !error.empty()) return path + " " + error;

  // Placed at the link base, every relocation adds 0: the image is copied as
  // it is. The zero-filled part is guest memory that was never written.
  std::memcpy(m.writeSpan(h.linkBase, h.imageSize), b.data() + p.offset + h.imageOffset, h.imageSize);
  m.image = Image{};
  m.image.entry = h.entry;
  m.image.low = m.image.codeLow = h.linkBase;
  m.image.high = h.linkBase + h.imageSize + h.zeroSize;
  m.image.codeHigh = h.linkBase + h.codeSize;
  m.image.symbols = std::move(symbols);
  std::stable_sort(m.image.symbols.begin(), m.image.symbols.end(),
                   [](const Symbol& a, const Symbol& c) { return a.address < c.address; });
  return "";
}

}  // namespace dosvm
