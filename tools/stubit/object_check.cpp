/*
 * Judges the input from its bytes alone and answers with the first reason to refuse it. The tests
 * run from the file's kind through the ELF header to the section and symbol tables, and each stage
 * establishes the bounds that the next one reads within. A missing _start is no error: hasStart
 * stays false and stubit passes the image base to the linker as the entry.
 */
#include "object_check.h"

#include <elf.h>

#include <cstdint>
#include <cstring>

#include "exe_format.h"

namespace stubit {

std::string checkObject(const std::string& path, const std::vector<unsigned char>& b, bool& hasStart) {
  hasStart = false;
  // An EXE that stubit has already converted starts with the MZ stub, so this comes before the ELF
  // tests to give a fitting message. An offset of 0 means no usable MZ header.
  if (uint64_t at = exe::payloadOffset(b); at != 0) {
    if (at + 4 <= b.size() && std::memcmp(b.data() + at, "OV32", 4) == 0)
      return path + " is already an executable (stubit has been run on it)";
    return path + " is a DOS executable, not an ELF object (assemble it with nasm -f elf32)";
  }
  // The size test also covers the identification bytes read next and the header copy further down.
  if (b.size() < sizeof(Elf32_Ehdr) || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0)
    return path + " is not an ELF object file (assemble it with nasm -f elf32)";
  // Class and byte order are single bytes, readable before the header is copied; the Elf32
  // structures fit only a 32-bit little-endian file.
  if (b[EI_CLASS] != ELFCLASS32)
    return path + " is not a 32-bit ELF object (assemble it with nasm -f elf32, not elf64)";
  if (b[EI_DATA] != ELFDATA2LSB) return path + " is not a little-endian ELF object";
  Elf32_Ehdr eh;
  std::memcpy(&eh, b.data(), sizeof eh);
  if (eh.e_type == ET_EXEC) return path + " is already an executable (stubit has been run on it)";
  if (eh.e_type != ET_REL) return path + " is not a relocatable object file";
  if (eh.e_machine != EM_386) return path + " is not an i386 object file";
  // Computed in 64 bits so that a large e_shoff cannot wrap past the test; the copy of the whole
  // table below relies on it.
  if (eh.e_shoff == 0 || eh.e_shnum == 0 || eh.e_shentsize != sizeof(Elf32_Shdr) ||
      eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf32_Shdr) > b.size())
    return path + " has a damaged section table";
  std::vector<Elf32_Shdr> sh(eh.e_shnum);
  std::memcpy(sh.data(), b.data() + eh.e_shoff, sh.size() * sizeof(Elf32_Shdr));
  // The first symbol table only: an object has one, and a damaged file that
  // names the same table many times must not multiply the work.
  for (const Elf32_Shdr& s : sh) {
    if (s.sh_type != SHT_SYMTAB) continue;
    if (s.sh_link >= sh.size()) return path + " has a damaged symbol table";
    const Elf32_Shdr& str = sh[s.sh_link];
    // Checking both tables whole here lets the loop below copy entries without testing each one.
    if (s.sh_offset + uint64_t(s.sh_size) > b.size() || str.sh_offset + uint64_t(str.sh_size) > b.size())
      return path + " has a damaged symbol table";
    for (uint32_t off = 0; off + sizeof(Elf32_Sym) <= s.sh_size; off += sizeof(Elf32_Sym)) {
      Elf32_Sym sym;
      std::memcpy(&sym, b.data() + s.sh_offset + off, sizeof sym);
      // An undefined _start is only a reference to a symbol expected elsewhere, so it provides no
      // entry point.
      if (ELF32_ST_BIND(sym.st_info) != STB_GLOBAL || sym.st_shndx == SHN_UNDEF) continue;
      // The comparison is limited to what remains of the string table after the name's offset, so
      // it cannot run past the table.
      if (sym.st_name < str.sh_size &&
          std::strncmp(reinterpret_cast<const char*>(b.data() + str.sh_offset + sym.st_name), "_start",
                       str.sh_size - sym.st_name) == 0)
        return hasStart = true, "";
    }
    break;
  }
  return "";
}

}  // namespace stubit
