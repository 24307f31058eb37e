// Runs of the compiler one after the other in one process (as the fuzzing
// entry makes them): a run that stops in the middle of a line, with blocks
// open, a value pushed and work files half written, leaves nothing behind
// that changes the next run's output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/driver.h"
#include "frontend/reader.h"

namespace fs = std::filesystem;

namespace {
class Runs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's temporary folder as it was before a test named its own.
    static const fs::path root = fs::temp_directory_path();
    dir_ = root / ("orvik-runs-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("TEMP", dir_.c_str(), 1);
    setenv("TMP", "", 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const char* name, const char* text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Read(const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int Compile(const char* source, const char* output, const char* options = "") {
    return RunCompiler(Upper("-bas " + (dir_ / source).string() + " -asm " + (dir_ / output).string() +
                             options));
  }
  // The work folder's lock can be taken: no run holds it any more.
  bool LockIsFree() {
    int fd = open((dir_ / "orvik.lock").c_str(), O_RDWR);
    if (fd < 0) return false;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
  }
  fs::path dir_;
};

TEST_F(Runs, AStoppedRunLeavesNothingForTheNext) {
  Write("good.bas",
        "DIMS t$\n"
        "FOR i = 1 TO 3\n"
        "  IF i = 2 | i = 3 THEN t$ = t$ + \"x\"\n"
        "  DO WHILE i < 2\n"
        "    i = i + LEN(t$)\n"
        "  LOOP\n"
        "NEXT\n");
  // stops inside LEN, after the held value 1 was pushed, with FOR, DO and IF open
  Write("bad.bas",
        "FOR i = 1 TO 3\n"
        "DO WHILE i < 2\n"
        "IF i = 1 THEN\n"
        "x = 1 + LEN(nothing)\n");
  ASSERT_EQ(0, Compile("good.bas", "first.asm"));
  const std::string first = Read("FIRST.ASM");
  ASSERT_NE(std::string::npos, first.find("iforlabel0:"));
  EXPECT_EQ(1, Compile("bad.bas", "bad.asm"));
  ASSERT_EQ(0, Compile("good.bas", "second.asm"));
  EXPECT_EQ(first, Read("SECOND.ASM"));
}

// The line map, the stack labels of -g and the line file start afresh, and
// the work folder is free again after every run, the stopped one too.
TEST_F(Runs, AStoppedRunLeavesNoMapsAndNoLock) {
  Write("good.bas",
        "DIMS t$\n"
        "t$ = \"ab\"\n"
        "x = 1 + LEN(t$)\n"
        "IF x > 2 THEN x = 0\n");
  Write("bad.bas",
        "t$ = \"ab\"\n"
        "x = 1 + LEN(t$)\n"
        "y = 2 + LEN(nothing)\n");
  for (const char* options : {" -g", ""}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(0, Compile("good.bas", "first.asm", options));
    EXPECT_TRUE(LockIsFree());
    const std::string debug = *options ? Read("FIRST.DBG") : Read("lines.dbg");
    const std::string map = Read("asmlines.txt");
    ASSERT_NE(std::string::npos, map.find("\t3\t0\r\n"));  // the line of LEN has its run
    if (*options) ASSERT_NE(std::string::npos, debug.find("\nstack\tBasLineStack0\t4\r\n"));
    EXPECT_EQ(1, Compile("bad.bas", "bad.asm", options));
    EXPECT_TRUE(LockIsFree());
    ASSERT_EQ(0, Compile("good.bas", "second.asm", options));
    EXPECT_TRUE(LockIsFree());
    EXPECT_EQ(debug, *options ? Read("SECOND.DBG") : Read("lines.dbg"));
    EXPECT_EQ(map, Read("asmlines.txt"));
  }
}
}  // namespace
