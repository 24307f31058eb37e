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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exe_format.h"
#include "linked_image.h"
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
std::string makeExecutable(const std::string& exe, const std::vector<unsigned char>& linked,
                           std::vector<unsigned char>& out) {
  stubit::LinkedImage im;
  if (std::string error = stubit::readLinked(exe, linked, exe::kLinkBase, im); !error.empty())
    return error;
  if (im.codeSize == 0) return exe + ": the linked program has no code (no .text section)";
  exe::Header h;
  h.entry = im.entry;
  h.codeSize = im.codeSize;
  h.zeroSize = im.zeroSize;
  h.stackSize = exe::kStackWanted;
  out = exe::write(std::vector<unsigned char>(stubit::kStub, stubit::kStub + stubit::kStubSize), h, im.relocations,
                   im.image, im.symbols);
  exe::Payload p;
  std::string error;
  if (exe::locate(out, UINT32_MAX, 0, p, error) != exe::Kind::Payload ||
      !(error = exe::checkRelocations(out, p)).empty())
    return exe + " " + error;
  return "";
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
    std::printf("usage: stubit [--symbols ELF] EXE\n"
                "Links the ELF32 object that nasm -f elf32 wrote into EXE, in place, into a\n"
                "32-bit DOS executable (its own extender, base %s, symbols kept)\n"
                "that runs on DOS, in DOSBox and in dosvm, with the mode of a new program\n"
                "file (0777 less the umask). When it fails, EXE is left as it was.\n"
                "--symbols ELF keeps the linked program as ELF too: its code, data and every\n"
                "symbol at the addresses the executable runs at, for gdb.\n", kImageBase);
    return 0;
  }
  std::string symbols;
  if (argc == 4 && std::strcmp(argv[1], "--symbols") == 0) {
    symbols = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: stubit [--symbols ELF] EXE\n");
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
      makeTemp(tempDir() + "/stubit-script-XXXXXX", linkerScript());
  std::string out = makeTemp(exe + ".stubit-XXXXXX", "");
  int rc = runLinker({ld && *ld ? ld : "ld", "-m", "elf_i386", "-T", script, "-q", "-e",
                      hasStart ? "_start" : kImageBase, "--discard-none", "-o", out, exe});
  unlink(script.c_str());
  if (rc != 0) {
    unlink(out.c_str());
    if (rc <= -1000) fail(std::string("cannot run the linker ld: ") + std::strerror(-(rc + 1000)));
    fail("the linker ld failed on " + exe + " (exit status " + std::to_string(rc) + ")");
  }
  const std::vector<unsigned char> linked = readWhole(out);
  std::vector<unsigned char> bytes;
  std::string error = makeExecutable(exe, linked, bytes);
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
