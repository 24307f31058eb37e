#include "loader.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine.h"

namespace dosvm {

namespace {

template <typename T>
bool readAt(const std::vector<unsigned char>& b, uint64_t offset, T& out) {
  if (offset + sizeof(T) > b.size()) return false;
  std::memcpy(&out, b.data() + offset, sizeof(T));
  return true;
}

// Labels of the code sections, sorted by address.
std::vector<Symbol> readSymbols(const std::vector<unsigned char>& b, const Elf32_Ehdr& eh) {
  std::vector<Symbol> out;
  std::vector<Elf32_Shdr> sh(eh.e_shnum);
  for (uint32_t i = 0; i < eh.e_shnum; i++)
    if (!readAt(b, eh.e_shoff + uint64_t(i) * sizeof(Elf32_Shdr), sh[i])) return out;
  // The first symbol table only: an executable has one, and a damaged file
  // that names the same table many times must not multiply the work.
  for (const Elf32_Shdr& s : sh) {
    if (s.sh_type != SHT_SYMTAB) continue;
    if (s.sh_link >= sh.size()) break;
    const Elf32_Shdr& str = sh[s.sh_link];
    for (uint32_t off = 0; off + sizeof(Elf32_Sym) <= s.sh_size; off += sizeof(Elf32_Sym)) {
      Elf32_Sym sym;
      if (!readAt(b, s.sh_offset + uint64_t(off), sym)) break;
      int type = ELF32_ST_TYPE(sym.st_info);
      if (sym.st_name == 0 || sym.st_shndx == SHN_UNDEF || sym.st_shndx >= sh.size()) continue;
      if (type != STT_NOTYPE && type != STT_FUNC) continue;
      if (!(sh[sym.st_shndx].sh_flags & SHF_EXECINSTR)) continue;
      if (sym.st_name >= str.sh_size || str.sh_offset + uint64_t(str.sh_size) > b.size()) continue;
      const char* name = reinterpret_cast<const char*>(b.data() + str.sh_offset + sym.st_name);
      out.push_back({sym.st_value, std::string(name, strnlen(name, str.sh_size - sym.st_name))});
    }
    break;
  }
  std::stable_sort(out.begin(), out.end(), [](const Symbol& a, const Symbol& c) { return a.address < c.address; });
  return out;
}

// What the ELF header of an executable for the machine says, or why not.
std::string checkHeader(const std::string& path, const std::vector<unsigned char>& b, Elf32_Ehdr& eh) {
  if (!readAt(b, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
    return path + " is not an executable made by stubit (no ELF header)";
  if (eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_machine != EM_386)
    return path + " is not a 32-bit x86 executable";
  if (eh.e_type == ET_REL) return path + " is an object file, not an executable: run stubit on it first";
  if (eh.e_type != ET_EXEC) return path + " is not an executable";
  return "";
}

}  // namespace

bool isExecutableFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b(sizeof(Elf32_Ehdr));
  Elf32_Ehdr eh;
  return in.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size())) && checkHeader(path, b, eh).empty();
}

std::string loadImage(Machine& m) {
  const std::string& path = m.hostProgram;
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path + ": " + std::strerror(errno);
  // A file larger than guest memory cannot be a program of this machine:
  // say so before reading it all.
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > m.ramSize)
    return path + " is larger than guest memory (" + std::to_string(size >> 20) + " MiB; try a larger --memory)";
  std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return loadImageBytes(m, path, b);
}

std::string loadImageBytes(Machine& m, const std::string& path, const std::vector<unsigned char>& b) {
  Elf32_Ehdr eh;
  if (std::string error = checkHeader(path, b, eh); !error.empty()) return error;

  m.image = Image{};
  m.image.entry = eh.e_entry;
  m.image.low = m.image.codeLow = UINT32_MAX;
  if (eh.e_phnum != 0 && eh.e_phentsize != sizeof(Elf32_Phdr)) return path + " has a damaged program header table";
  // Loadable segments come in ascending order without overlap, so that the
  // bytes copied never exceed guest memory however many headers there are.
  uint32_t loadedEnd = 0;
  for (uint32_t i = 0; i < eh.e_phnum; i++) {
    Elf32_Phdr ph;
    if (!readAt(b, eh.e_phoff + uint64_t(i) * eh.e_phentsize, ph)) return path + " has a damaged program header table";
    if (ph.p_type != PT_LOAD || ph.p_memsz == 0) continue;
    if (ph.p_vaddr < kImageBase || !m.inRam(ph.p_vaddr, ph.p_memsz))
      return path + " does not fit in guest memory at its address (try a larger --memory)";
    if (ph.p_filesz > ph.p_memsz || ph.p_offset + uint64_t(ph.p_filesz) > b.size())
      return path + " is truncated or damaged";
    if (ph.p_vaddr < loadedEnd) return path + " has overlapping segments";
    loadedEnd = ph.p_vaddr + ph.p_memsz;
    std::memcpy(m.ram + ph.p_vaddr, b.data() + ph.p_offset, ph.p_filesz);
    m.image.low = std::min(m.image.low, ph.p_vaddr);
    m.image.high = std::max(m.image.high, ph.p_vaddr + ph.p_memsz);
    if (ph.p_flags & PF_X) {
      m.image.codeLow = std::min(m.image.codeLow, ph.p_vaddr);
      m.image.codeHigh = std::max(m.image.codeHigh, ph.p_vaddr + ph.p_memsz);
    }
  }
  if (m.image.codeLow == UINT32_MAX) m.image.codeLow = m.image.codeHigh = m.image.low;
  if (m.image.low == UINT32_MAX) return path + " has nothing to load";
  if (eh.e_entry < m.image.low || eh.e_entry >= m.image.high) return path + " has its entry point outside its image";
  m.image.symbols = readSymbols(b, eh);
  return "";
}

}  // namespace dosvm
