// stubit EXE: turns the ELF32 object that `nasm -f elf32` wrote into EXE into
// an ELF32 executable in place, linked by GNU ld at the fixed base that dosvm
// loads (0x00400000), with every symbol kept so dosvm can name the nearest
// label when a program faults.
//
// The entry point is the global symbol _start when the object defines one,
// else the first byte of .text (the library's start-up code comes first).
#include <elf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kImageBase = "0x00400000";

// The one error path: a message naming the file, and a non-zero exit.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "stubit: %s\n", message.c_str());
  std::exit(1);
}

std::vector<unsigned char> readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path + ": " + std::strerror(errno));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Checks that the bytes are an ELF32 i386 relocatable object and answers
// whether it defines a global _start.
bool checkObject(const std::string& path, const std::vector<unsigned char>& b) {
  if (b.size() < sizeof(Elf32_Ehdr) || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0)
    fail(path + " is not an ELF object file (assemble it with nasm -f elf32)");
  if (b[EI_CLASS] != ELFCLASS32)
    fail(path + " is not a 32-bit ELF object (assemble it with nasm -f elf32, not elf64)");
  if (b[EI_DATA] != ELFDATA2LSB) fail(path + " is not a little-endian ELF object");
  Elf32_Ehdr eh;
  std::memcpy(&eh, b.data(), sizeof eh);
  if (eh.e_type == ET_EXEC) fail(path + " is already an executable (stubit has been run on it)");
  if (eh.e_type != ET_REL) fail(path + " is not a relocatable object file");
  if (eh.e_machine != EM_386) fail(path + " is not an i386 object file");
  if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Elf32_Shdr) ||
      eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf32_Shdr) > b.size())
    fail(path + " has a damaged section table");
  std::vector<Elf32_Shdr> sh(eh.e_shnum);
  std::memcpy(sh.data(), b.data() + eh.e_shoff, sh.size() * sizeof(Elf32_Shdr));
  for (const Elf32_Shdr& s : sh) {
    if (s.sh_type != SHT_SYMTAB || s.sh_link >= sh.size()) continue;
    const Elf32_Shdr& str = sh[s.sh_link];
    if (s.sh_offset + uint64_t(s.sh_size) > b.size() || str.sh_offset + uint64_t(str.sh_size) > b.size())
      fail(path + " has a damaged symbol table");
    for (uint32_t off = 0; off + sizeof(Elf32_Sym) <= s.sh_size; off += sizeof(Elf32_Sym)) {
      Elf32_Sym sym;
      std::memcpy(&sym, b.data() + s.sh_offset + off, sizeof sym);
      if (ELF32_ST_BIND(sym.st_info) != STB_GLOBAL || sym.st_shndx == SHN_UNDEF) continue;
      if (sym.st_name < str.sh_size &&
          std::strncmp(reinterpret_cast<const char*>(b.data() + str.sh_offset + sym.st_name), "_start",
                       str.sh_size - sym.st_name) == 0)
        return true;
    }
  }
  return false;
}

// The layout: code at the base, data from the next page on, so that stores
// to data never land in a page that holds translated code.
std::string linkerScript() {
  return std::string("SECTIONS\n{\n  . = ") + kImageBase +
         ";\n"
         "  .text : { *(.text .text.*) }\n"
         "  . = ALIGN(0x1000);\n"
         "  .data : { *(.rodata .rodata.* .data .data.*) }\n"
         "  .bss : { *(.bss .bss.* COMMON) }\n"
         "  /DISCARD/ : { *(.note.*) *(.comment) }\n"
         "}\n";
}

// A temporary file made with mkstemp from the template; answers its name.
std::string makeTemp(std::string tmpl, const std::string& content) {
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) fail("cannot create a temporary file " + tmpl + ": " + std::strerror(errno));
  bool ok = write(fd, content.data(), content.size()) == ssize_t(content.size());
  close(fd);
  if (!ok) {
    unlink(name.data());
    fail(std::string("cannot write ") + name.data());
  }
  return name.data();
}

int runLinker(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) return -err - 1000;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: stubit EXE\n"
                "Links the ELF32 object that nasm -f elf32 wrote into EXE, in place, into an\n"
                "executable for dosvm (base %s, symbols kept).\n", kImageBase);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: stubit EXE\n");
    return 2;
  }
  const std::string exe = argv[1];
  std::error_code ec;
  if (!std::filesystem::exists(exe, ec)) fail("cannot open " + exe + ": no such file");
  if (!std::filesystem::is_regular_file(exe, ec)) fail(exe + " is not a regular file");
  bool hasStart = checkObject(exe, readWhole(exe));

  const char* ld = std::getenv("STUBIT_LD");
  std::string script =
      makeTemp((std::filesystem::temp_directory_path() / "stubit-script-XXXXXX").string(), linkerScript());
  std::string out = makeTemp(exe + ".stubit-XXXXXX", "");
  int rc = runLinker({ld && *ld ? ld : "ld", "-m", "elf_i386", "-T", script, "-e",
                      hasStart ? "_start" : kImageBase, "--discard-none", "-o", out, exe});
  unlink(script.c_str());
  if (rc != 0) {
    unlink(out.c_str());
    if (rc <= -1000) fail(std::string("cannot run the linker ld: ") + std::strerror(-(rc + 1000)));
    fail("the linker ld failed on " + exe + " (exit status " + std::to_string(rc) + ")");
  }
  if (std::rename(out.c_str(), exe.c_str()) != 0) {
    int e = errno;
    unlink(out.c_str());
    fail("cannot replace " + exe + ": " + std::strerror(e));
  }
  return 0;
}
