/*
 * Reduces a linked ELF32 executable to a flat memory image, the offsets of the address fields that
 * must change when the image moves, and a sorted list of labels. readLinked copies the section
 * headers into one Elf that the helpers share. readLayout has to run before readRelocations, which
 * checks each field against the size of the image built there. Failures come back as text starting
 * with the path and may leave the result partly filled; trouble in the symbol table only means
 * fewer labels.
 */
#include "linked_image.h"

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace stubit {

namespace {

// Copies through memcpy because a file offset need not be aligned for T. The 64-bit offset keeps
// sums of 32-bit file fields from wrapping; out is untouched when the answer is false.
template <typename T>
bool readAt(const std::vector<unsigned char>& b, uint64_t offset, T& out) {
  if (offset + sizeof(T) > b.size()) return false;
  std::memcpy(&out, b.data() + offset, sizeof(T));
  return true;
}

// Holds references to readLinked's arguments, so it must not outlive that call.
struct Elf {
  const std::string& path;
  const std::vector<unsigned char>& bytes;
  std::vector<Elf32_Shdr> sections;
};

// SHF_ALLOC marks sections that occupy memory at run time. Symbol tables and debug data lack it
// and must not stretch the image.
bool loaded(const Elf32_Shdr& s) { return (s.sh_flags & SHF_ALLOC) && s.sh_size != 0; }

// The image's extent: stored bytes up to the end of the last section with
// contents (and at least the code, page-aligned), zero-filled ones after it.
std::string readLayout(const Elf& e, uint32_t base, LinkedImage& out) {
  uint64_t stored = 0, total = 0, code = 0;
  for (const Elf32_Shdr& s : e.sections) {
    if (!loaded(s)) continue;
    if (s.sh_addr < base) return e.path + ": a section lies below the base address";
    // Relative to the base: with base 0x400000, a section at 0x401000 of 0x20 bytes ends at
    // 0x1020. The sum is 64-bit because address plus size can pass 32 bits.
    uint64_t end = uint64_t(s.sh_addr) + s.sh_size - base;
    total = std::max(total, end);
    if (s.sh_type != SHT_NOBITS) stored = std::max(stored, end);
    if (s.sh_flags & SHF_EXECINSTR) code = std::max(code, end);
  }
  // 0x1234 bytes of code become 0x2000, while 0 stays 0, which makeExecutable reports as a program
  // without code.
  code = (code + exe::kPageSize - 1) & ~uint64_t(exe::kPageSize - 1);
  stored = std::max(stored, code);
  // Tested before the allocation and the narrowing to 32 bits below; stored exceeds total at most
  // by the page padding.
  if (total > UINT32_MAX / 2) return e.path + ": the linked image is too large";
  // The zero fill also supplies the gaps between sections.
  out.image.assign(stored, 0);
  out.codeSize = uint32_t(code);
  // Page padding can carry stored past total, and the max keeps the subtraction from wrapping:
  // total 0x1234 with stored 0x2000 gives 0, total 0x2100 gives 0x100.
  out.zeroSize = uint32_t(std::max(total, stored) - stored);
  for (const Elf32_Shdr& s : e.sections) {
    if (!loaded(s) || s.sh_type == SHT_NOBITS) continue;
    if (uint64_t(s.sh_offset) + s.sh_size > e.bytes.size()) return e.path + ": the linked file is truncated";
    // Fits the image, since the first loop refused addresses below the base and raised stored to
    // at least this section's end.
    std::memcpy(out.image.data() + (s.sh_addr - base), e.bytes.data() + s.sh_offset, s.sh_size);
  }
  return "";
}

// The relocation table: every R_386_32 field of a loaded section, unless its
// symbol is absolute; R_386_PC32 needs nothing; other types are refused.
std::string readRelocations(const Elf& e, uint32_t base, LinkedImage& out) {
  for (const Elf32_Shdr& rel : e.sections) {
    if (rel.sh_type != SHT_REL && rel.sh_type != SHT_RELA) continue;
    // For a relocation section, sh_info is the index of the section it patches; those for unloaded
    // sections such as debug data do not matter at run time.
    if (rel.sh_info >= e.sections.size() || !loaded(e.sections[rel.sh_info])) continue;
    if (rel.sh_type == SHT_RELA) return e.path + ": relocations with addends (RELA) cannot be kept";
    if (rel.sh_link >= e.sections.size()) return e.path + ": the linked file has a damaged relocation section";
    const Elf32_Shdr& symtab = e.sections[rel.sh_link];
    for (uint32_t at = 0; at + sizeof(Elf32_Rel) <= rel.sh_size; at += sizeof(Elf32_Rel)) {
      Elf32_Rel r;
      if (!readAt(e.bytes, uint64_t(rel.sh_offset) + at, r)) return e.path + ": the linked file is truncated";
      uint32_t type = ELF32_R_TYPE(r.r_info);
      // The field holds a distance within the image, which stays the same when the whole image
      // moves.
      if (type == R_386_PC32) continue;
      char where[16];
      std::snprintf(where, sizeof where, "0x%08X", r.r_offset);
      if (type != R_386_32)
        return e.path + ": a relocation of type " + std::to_string(type) + " at " + where +
               " cannot be kept (only 32-bit absolute and PC-relative addresses can)";
      Elf32_Sym sym{};
      uint32_t index = ELF32_R_SYM(r.r_info);
      // Index 0 means no symbol, so the field is a plain number. A symbol that cannot be read is
      // not taken as absolute, and its field is kept for relocation.
      if (index == 0 ||
          (readAt(e.bytes, uint64_t(symtab.sh_offset) + uint64_t(index) * sizeof(Elf32_Sym), sym) &&
           sym.st_shndx == SHN_ABS))
        continue;  // an absolute value stays where it is
      // The first test guards the unsigned subtraction. All four bytes must be stored ones, so a
      // field in the zero-filled part is refused too.
      if (r.r_offset < base || uint64_t(r.r_offset - base) + 4 > out.image.size())
        return e.path + std::string(": an absolute address field at ") + where + " lies outside the stored image";
      out.relocations.push_back(r.r_offset - base);
    }
  }
  std::sort(out.relocations.begin(), out.relocations.end());
  return "";
}

// Every label of a loaded section, sorted by address.
void readSymbols(const Elf& e, LinkedImage& out) {
  for (const Elf32_Shdr& s : e.sections) {
    if (s.sh_type != SHT_SYMTAB || s.sh_link >= e.sections.size()) continue;
    const Elf32_Shdr& str = e.sections[s.sh_link];
    if (uint64_t(str.sh_offset) + str.sh_size > e.bytes.size()) break;
    for (uint32_t off = 0; off + sizeof(Elf32_Sym) <= s.sh_size; off += sizeof(Elf32_Sym)) {
      Elf32_Sym sym;
      if (!readAt(e.bytes, uint64_t(s.sh_offset) + off, sym)) break;
      int type = ELF32_ST_TYPE(sym.st_info);
      // Section and file symbols are not labels, and a name offset outside the string table would
      // read foreign bytes.
      if (type == STT_SECTION || type == STT_FILE || sym.st_name == 0 || sym.st_name >= str.sh_size) continue;
      if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= e.sections.size() || !loaded(e.sections[sym.st_shndx]))
        continue;
      const char* name = reinterpret_cast<const char*>(e.bytes.data() + str.sh_offset + sym.st_name);
      // Bounded by the end of the string table, so a name without a terminator is not overrun;
      // longer names are cut to kMaxNameLength.
      size_t n = strnlen(name, std::min<size_t>(str.sh_size - sym.st_name, exe::kMaxNameLength));
      if (n != 0) out.symbols.push_back({sym.st_value, std::string(name, n)});
    }
    break;  // the one symbol table of a linked file
  }
  // Stable, so labels sharing an address keep their order from the symbol table.
  std::stable_sort(out.symbols.begin(), out.symbols.end(),
                   [](const exe::Symbol& a, const exe::Symbol& b) { return a.address < b.address; });
}

}  // namespace

std::string readLinked(const std::string& path, const std::vector<unsigned char>& elf, uint32_t base,
                       LinkedImage& out) {
  out = LinkedImage{};
  Elf32_Ehdr eh;
  if (!readAt(elf, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_type != ET_EXEC ||
      eh.e_shentsize != sizeof(Elf32_Shdr))
    return path + ": the linker wrote no ELF32 executable";
  Elf e{path, elf, std::vector<Elf32_Shdr>(eh.e_shnum)};
  for (uint32_t i = 0; i < eh.e_shnum; i++)
    if (!readAt(elf, eh.e_shoff + uint64_t(i) * sizeof(Elf32_Shdr), e.sections[i]))
      return path + ": the linked file is truncated";
  out.entry = eh.e_entry;
  if (std::string error = readLayout(e, base, out); !error.empty()) return error;
  if (std::string error = readRelocations(e, base, out); !error.empty()) return error;
  readSymbols(e, out);
  return "";
}

}  // namespace stubit
