// stubit EXE: turns the ELF32 object that `nasm -f elf32` wrote into EXE into
// an ELF32 executable in place, linked by GNU ld at the fixed base that dosvm
// loads (0x00400000), with every symbol kept so dosvm can name the nearest
// label when a program faults.
//
// The entry point is the global symbol _start when the object defines one,
// else the first byte of .text (the library's start-up code comes first).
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

#include "object_check.h"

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
  bool hasStart = false;
  if (std::string error = stubit::checkObject(exe, readWhole(exe), hasStart); !error.empty()) fail(error);

  const char* ld = std::getenv("STUBIT_LD");
  std::string script =
      makeTemp(tempDir() + "/stubit-script-XXXXXX", linkerScript());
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
