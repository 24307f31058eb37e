// The compiler under a coverage-guided fuzzer: every source text must end
// either with an output file and an empty log, or with a numbered report in
// the log, and the run may write nothing but its work files and its output.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "frontend/driver.h"
#include "frontend/reader.h"

namespace fs = std::filesystem;

namespace {
fs::path work;

void Prepare() {
  char pattern[] = "/tmp/orvik-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  work = pattern;
  setenv("TEMP", work.c_str(), 1);
  setenv("TMP", "", 1);
  // The library texts are found beside the executable (the working
  // directory stays the fuzzer's, which names its corpus relative to it).
  fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "include";
  std::error_code ec;
  if (!fs::exists(beside)) fs::create_directory_symlink(ORVIK_FUZZ_INCLUDE, beside, ec);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);  // the compiler's screen
  close(null);
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (work.empty()) Prepare();
  {
    std::ofstream out(work / "prog.bas", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::remove(work / "OUT.ASM");
  // In upper case, as orvik's main hands its command line on.
  static const std::string command = Upper("-bas " + (work / "prog.bas").string() + " -asm " +
                                           (work / "OUT.ASM").string() + " -logtofile");
  int status = RunCompiler(command);
  std::string log = Read(work / "orvik.log");
  if (status == 0) {
    if (!log.empty() || !fs::exists(work / "OUT.ASM")) std::abort();
  } else if (status == 1 || status == 2) {
    // " n \r\n" message "\r\n" " line \r\n"
    std::istringstream lines(log);
    std::string number, message, line;
    if (!std::getline(lines, number) || !std::getline(lines, message) || !std::getline(lines, line))
      std::abort();
    if (number.size() < 4 || number[0] != ' ' || std::atoi(number.c_str()) <= 0) std::abort();
  } else {
    std::abort();
  }
  static const std::set<std::string> kAllowed = {"prog.bas", "fixedbas.bas", "subs.txt",
                                                  "Code.txt", "Data.txt",     "orvik.log",    "orvik.lock",   "asmlines.txt",
                                                  "lines.dbg",
                                                  "OUT.ASM"};
  for (const auto& e : fs::directory_iterator(work))
    if (!kAllowed.count(e.path().filename().string())) std::abort();
  return 0;
}
