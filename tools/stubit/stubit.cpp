// stubit EXE: turns the ELF32 object that `nasm -f elf32` wrote into EXE into
// a DOS executable in place: GNU ld links it at the base 0x00400000 keeping
// its relocations (-q), and the file becomes the real-mode stub (an MZ
// program that enters protected mode and loads what follows it) and the
// payload of exe_format.h: the image, the table of its absolute address
// fields, so that it can be placed anywhere, and every label, so that a
// fault can name the nearest one.
//
// The entry point is the global symbol _start when the object defines one,
// else the first byte of .text (the library's start-up code comes first).
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "debug_records.h"
#include "dwarf_writer.h"
#include "elf_sections.h"
#include "exe_format.h"
#include "linked_image.h"
#include "listing.h"
#include "object_check.h"
#include "stub_data.h"

extern char** environ;

namespace {

constexpr const char* kImageBase = "0x00400000";
static_assert(exe::kLinkBase == 0x00400000, "the linker script's base is the format's");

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

// The layout: code at the base, data from the next page on, so that stores
// to data never land in a page that holds translated code.
// With debug information the program for gdb also has the symbol main at
// the start-up code, as an absolute symbol (no function, so `break main` has
// one place, the debug information's): gdb ends a backtrace at
// the function its name main stands for, and shows the source of the
// function main when nothing else is chosen. The function main of the debug
// information is the compiled main program, which so is not where every
// backtrace ends (a GOSUB routine in it has its callers), and the start-up
// code is.
std::string linkerScript(bool debug) {
  return std::string(debug ? "main = ABSOLUTE(_start);\n" : "") + "SECTIONS\n{\n  . = " + kImageBase +
         ";\n"
         "  .text : { *(.text .text.*) }\n"
         "  . = ALIGN(0x1000);\n"
         "  .data : { *(.rodata .rodata.* .data .data.*) }\n"
         "  .bss : { *(.bss .bss.* COMMON) }\n"
         "  /DISCARD/ : { *(.note.*) *(.comment) }\n"
         "}\n";
}

// A temporary file made with mkstemp from the template; answers its name.
// The directory for the linker script: TMPDIR when it names a directory,
// else /tmp (an empty or unset TMPDIR, or TMP set to nothing, must not stop
// the link).
std::string tempDir() {
  const char* dir = std::getenv("TMPDIR");
  std::error_code ec;
  if (dir && *dir && std::filesystem::is_directory(dir, ec)) return dir;
  return "/tmp";
}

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

// Writes `bytes` over the file `path` (a temporary file of ours, or the --symbols file).
bool writeWhole(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out.flush());
}

// The executable for the linked program `linked` (the bytes ld wrote): the
// stub and the payload, checked as a loader will check it. Answers "" or what
// is wrong.
// The entries a fault report reads the BASIC source from (the lines and
// SUBs of a debug file or of the compiler's line file): "#N" at the first
// instruction of line N, "#file NAME" with the first line of each run of
// lines of one file, "#sub NAME" at the start of a SUB and "#sub" at the end
// of the compiled code. No label of the program can begin with '#'. A label "@N" is line N of the assembly file, found in nasm's
// listing (`listed`: offsets in the code section, which starts at the base).
void addSourceEntries(const stubit::DebugRecords& records, const std::map<int, uint32_t>& listed,
                      std::vector<exe::Symbol>& symbols) {
  std::map<std::string, uint32_t> at;
  for (const exe::Symbol& s : symbols) at.emplace(s.name, s.address);
  auto address = [&](const std::string& label, uint32_t& out) {
    if (label.size() > 1 && label[0] == '@') {
      auto it = listed.find(std::atoi(label.c_str() + 1));
      if (it == listed.end()) return false;
      out = exe::kLinkBase + it->second;
      return true;
    }
    auto it = at.find(label);
    if (it == at.end()) return false;
    out = it->second;
    return true;
  };
  std::vector<exe::Symbol> more;
  uint32_t a;
  const std::string* file = nullptr;
  for (const stubit::LineRecord& l : records.lines) {
    if (!address(l.label, a)) continue;
    if (!file || *file != l.file) more.push_back({a, "#file " + std::filesystem::path(l.file).filename().string()});
    file = &l.file;
    more.push_back({a, "#" + std::to_string(l.line)});
  }
  for (const stubit::SubRecord& s : records.subs)
    if (address(s.label, a)) more.push_back({a, "#sub " + s.name});
  if (address(records.end.empty() ? "BasLineEnd" : records.end, a)) more.push_back({a, "#sub"});
  symbols.insert(symbols.end(), more.begin(), more.end());
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const exe::Symbol& a, const exe::Symbol& b) { return a.address < b.address; });
}

// The line file's line starts in nasm's listing.
std::string readListed(const std::string& listing, const stubit::DebugRecords& records,
                       std::map<int, uint32_t>& listed) {
  std::vector<int> wanted;
  for (const stubit::LineRecord& l : records.lines)
    if (l.label.size() > 1 && l.label[0] == '@') wanted.push_back(std::atoi(l.label.c_str() + 1));
  if (records.end.size() > 1 && records.end[0] == '@') wanted.push_back(std::atoi(records.end.c_str() + 1));
  return stubit::readListing(listing, wanted, listed);
}

std::string makeExecutable(const std::string& exe, const std::vector<unsigned char>& linked, uint32_t stack,
                           const stubit::DebugRecords* records, const std::map<int, uint32_t>& listed,
                           std::vector<unsigned char>& out) {
  stubit::LinkedImage im;
  if (std::string error = stubit::readLinked(exe, linked, exe::kLinkBase, im); !error.empty())
    return error;
  if (records) {
    // main, where the linker script put it for gdb, is no label of the program
    auto main = std::find_if(im.symbols.begin(), im.symbols.end(),
                             [&im](const exe::Symbol& s) { return s.name == "main" && s.address == im.entry; });
    if (main != im.symbols.end()) im.symbols.erase(main);
    addSourceEntries(*records, listed, im.symbols);
  }
  if (im.codeSize == 0) return exe + ": the linked program has no code (no .text section)";
  exe::Header h;
  h.entry = im.entry;
  h.codeSize = im.codeSize;
  h.zeroSize = im.zeroSize;
  h.stackSize = stack;
  out = exe::write(std::vector<unsigned char>(stubit::kStub, stubit::kStub + stubit::kStubSize), h, im.relocations,
                   im.image, im.symbols);
  exe::Payload p;
  std::string error;
  if (exe::locate(out, UINT32_MAX, 0, p, error) != exe::Kind::Payload ||
      !(error = exe::checkRelocations(out, p)).empty())
    return exe + " " + error;
  return "";
}

// The stack size of --stack: a number of bytes, or of KiB with K, of MiB
// with M, rounded up to whole 4 KiB pages, from kStackMin to kStackMax.
// Answers 0 for anything else.
uint32_t parseStack(const char* text) {
  char* end = nullptr;
  errno = 0;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
  unsigned long long n = std::strtoull(text, &end, 10);
  if (errno != 0) return 0;
  if (*end == 'K' || *end == 'k') n <<= 10, ++end;
  else if (*end == 'M' || *end == 'm') n = n > (1ull << 40) ? ~0ull : n << 20, ++end;
  if (*end != '\0' || n < exe::kStackMin || n > exe::kStackMax) return 0;
  return uint32_t((n + exe::kPageSize - 1) & ~uint64_t(exe::kPageSize - 1));
}

// The linked program gains the debug information of the debug file.
std::string addDebugInformation(const std::string& exe, const std::string& debugFile,
                                const stubit::DebugRecords& records, std::vector<unsigned char>& linked) {
  stubit::LinkedImage im;
  if (std::string error = stubit::readLinked(exe, linked, exe::kLinkBase, im); !error.empty()) return error;
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  std::vector<stubit::DebugSection> sections;
  if (std::string error = stubit::writeDwarf(records, im.symbols, exe::kLinkBase, exe::kLinkBase + im.codeSize, here, sections); !error.empty())
    return debugFile + ": " + error;
  return stubit::addSections(linked, sections);
}

mode_t currentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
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
    std::printf("usage: stubit [--symbols ELF [--debug DBG] | --listing LST --lines LINES] [--stack SIZE] EXE\n"
                "Links the ELF32 object that nasm -f elf32 wrote into EXE, in place, into a\n"
                "32-bit DOS executable (its own extender, base %s, symbols kept)\n"
                "that runs on DOS, in DOSBox and in dosvm, with the mode of a new program\n"
                "file (0777 less the umask). When it fails, EXE is left as it was.\n"
                "--symbols ELF keeps the linked program as ELF too: its code, data and every\n"
                "symbol at the addresses the executable runs at, for gdb.\n"
                "--debug DBG adds to it the debug information of the compiler's debug file\n"
                "(orvik -g): the BASIC lines, the SUBs and the variables, for gdb; and to\n"
                "the executable the lines and SUBs, which fault reports name.\n"
                "--listing LST --lines LINES: the same lines and SUBs for the executable from\n"
                "nasm's listing of the object and the compiler's line file (orvik without -g).\n"
                "--stack SIZE is the stack the program gets on DOS: bytes, or KiB with K,\n"
                "MiB with M (4K to 3M, whole 4 KiB pages; default 1M).\n",
                kImageBase);
    return 0;
  }
  std::string symbols, debugFile, listing, lineFile, stackText;
  bool stackGiven = false;
  for (; argc >= 4; argv += 2, argc -= 2) {
    std::string option = argv[1];
    std::string* value = option == "--symbols" ? &symbols : option == "--debug" ? &debugFile
                       : option == "--listing" ? &listing : option == "--lines" ? &lineFile
                       : option == "--stack" ? &stackText : nullptr;
    if (!value) break;
    *value = argv[2];
    stackGiven |= value == &stackText;
  }
  uint32_t stack = exe::kStackWanted;
  if (stackGiven && (stack = parseStack(stackText.c_str())) == 0)
    fail("--stack " + stackText + ": not a stack size from 4K to 3M");
  if (argc != 2 || (!debugFile.empty() && symbols.empty()) || listing.empty() != lineFile.empty() ||
      (!debugFile.empty() && !lineFile.empty())) {
    std::fprintf(stderr, "usage: stubit [--symbols ELF [--debug DBG] | --listing LST --lines LINES] [--stack SIZE] EXE\n");
    return 2;
  }
  const std::string exe = argv[1];
  std::error_code ec;
  if (!std::filesystem::exists(exe, ec)) fail("cannot open " + exe + ": no such file");
  if (!std::filesystem::is_regular_file(exe, ec)) fail(exe + " is not a regular file");
  bool hasStart = false;
  if (std::string error = stubit::checkObject(exe, readWhole(exe), hasStart); !error.empty()) fail(error);

  const char* ld = std::getenv("STUBIT_LD");
  std::string script =
      makeTemp(tempDir() + "/stubit-script-XXXXXX", linkerScript(!debugFile.empty() && hasStart));
  std::string out = makeTemp(exe + ".stubit-XXXXXX", "");
  int rc = runLinker({ld && *ld ? ld : "ld", "-m", "elf_i386", "-T", script, "-q", "-e",
                      hasStart ? "_start" : kImageBase, "--discard-none", "-o", out, exe});
  unlink(script.c_str());
  if (rc != 0) {
    unlink(out.c_str());
    if (rc <= -1000) fail(std::string("cannot run the linker ld: ") + std::strerror(-(rc + 1000)));
    fail("the linker ld failed on " + exe + " (exit status " + std::to_string(rc) + ")");
  }
  std::vector<unsigned char> linked = readWhole(out);
  std::vector<unsigned char> bytes;
  stubit::DebugRecords records;
  std::map<int, uint32_t> listed;
  const std::string& sourceFile = debugFile.empty() ? lineFile : debugFile;
  std::string error = sourceFile.empty() ? "" : stubit::readDebugRecords(sourceFile, records);
  if (error.empty() && !listing.empty()) error = readListed(listing, records, listed);
  if (error.empty()) error = makeExecutable(exe, linked, stack, sourceFile.empty() ? nullptr : &records, listed, bytes);
  if (error.empty() && !debugFile.empty()) error = addDebugInformation(exe, debugFile, records, linked);
  if (error.empty() && !symbols.empty() && !writeWhole(symbols, linked))
    error = "cannot write " + symbols;
  if (error.empty() && !writeWhole(out, bytes)) error = "cannot write " + out;
  // The executable is a new file with the mode a program's output gets
  // (0777 less the umask); until it replaces EXE the input is untouched.
  if (error.empty() && chmod(out.c_str(), 0777 & ~currentUmask()) != 0)
    error = "cannot set the mode of " + out + ": " + std::strerror(errno);
  if (!error.empty()) {
    unlink(out.c_str());
    fail(error);
  }
  if (std::rename(out.c_str(), exe.c_str()) != 0) {
    int e = errno;
    unlink(out.c_str());
    fail("cannot replace " + exe + ": " + std::strerror(e));
  }
  return 0;
}
