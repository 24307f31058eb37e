/*
 * Grows an ELF file held in memory by appending only, so the offsets and section indexes already
 * in it stay valid; every check comes before the first change, so an error leaves `elf` as it was.
 */
#include "elf_sections.h"

#include <elf.h>

#include <cstring>

namespace stubit {

std::string addSections(std::vector<unsigned char>& elf, const std::vector<DebugSection>& sections) {
  Elf32_Ehdr h;
  if (elf.size() < sizeof h) return "the linked program is not an ELF file";
  std::memcpy(&h, elf.data(), sizeof h);
  // The sum is made in 64 bits so that a huge e_shoff cannot wrap past the size test; a file with
  // no sections fails at e_shstrndx >= 0.
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS32 ||
      h.e_shentsize != sizeof(Elf32_Shdr) || h.e_shstrndx >= h.e_shnum ||
      uint64_t(h.e_shoff) + uint64_t(h.e_shnum) * sizeof(Elf32_Shdr) > elf.size())
    return "the linked program's section table cannot be read";
  std::vector<Elf32_Shdr> table(h.e_shnum);
  std::memcpy(table.data(), elf.data() + h.e_shoff, h.e_shnum * sizeof(Elf32_Shdr));
  const Elf32_Shdr names = table[h.e_shstrndx];
  if (uint64_t(names.sh_offset) + names.sh_size > elf.size()) return "the linked program's section names cannot be read";
  std::vector<unsigned char> nameTable(elf.begin() + names.sh_offset, elf.begin() + names.sh_offset + names.sh_size);

  for (const DebugSection& s : sections) {
    Elf32_Shdr d{};
    // The name's offset is the table's size before the name goes in: after 100 bytes,
    // ".debug_info" and its NUL put the next name at 112.
    d.sh_name = uint32_t(nameTable.size());
    nameTable.insert(nameTable.end(), s.name.begin(), s.name.end());
    nameTable.push_back(0);
    d.sh_type = SHT_PROGBITS;
    d.sh_offset = uint32_t(elf.size());
    d.sh_size = uint32_t(s.bytes.size());
    d.sh_addralign = 1;
    elf.insert(elf.end(), s.bytes.begin(), s.bytes.end());
    table.push_back(d);
  }
  // Same index, new place: e_shstrndx still holds because new entries went behind the old ones.
  table[h.e_shstrndx].sh_offset = uint32_t(elf.size());
  table[h.e_shstrndx].sh_size = uint32_t(nameTable.size());
  elf.insert(elf.end(), nameTable.begin(), nameTable.end());
  while (elf.size() % 4) elf.push_back(0);
  // Taken after the padding, so the table starts on a multiple of 4.
  h.e_shoff = uint32_t(elf.size());
  h.e_shnum = uint16_t(table.size());
  const auto* raw = reinterpret_cast<const unsigned char*>(table.data());
  elf.insert(elf.end(), raw, raw + table.size() * sizeof(Elf32_Shdr));
  std::memcpy(elf.data(), &h, sizeof h);
  return "";
}

}  // namespace stubit
