// The compiler's command line as a user meets it: every mistake in an
// option, a file or the work folder ends with one line that names it and
// exit status 2; -h and --help print the usage. Each case runs the real
// compiler in a fresh directory D that holds prog.bas (RET) and include/.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every "D" in the text replaced by the case's directory.
std::string WithDir(std::string text, const std::string& dir) {
  for (size_t at = text.find("D/"); at != std::string::npos; at = text.find("D/", at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

std::string LastNonEmptyLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

struct Outcome {
  int status;
  std::string screen;
};

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orvik-cmd-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "prog.bas", std::ios::binary) << "RET\r\n";
    fs::create_directory_symlink(fs::path(GOLDEN_DIR) / "include", dir_ / "include");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // Runs orvik with the words (D standing for the directory) and the
  // environment settings given, in the directory.
  Outcome Orvik(const std::string& words, const std::string& env = "") {
    std::string d = dir_.string();
    std::string cmd = "cd '" + d + "' && TEMP='" + d + "' TMP= " + WithDir(env, d) + " '" ORVIK_BIN
                      "' " + WithDir(words, d) + " > screen.txt 2>&1 < /dev/null";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir_ / "screen.txt")};
  }
  fs::path dir_;
};

TEST_F(CommandLine, MistakesEndWithOneLineNamingThem) {
  struct Case {
    const char* words;
    const char* env;
    const char* line;  // the last line shown; D is the directory
  } cases[] = {
      {"-bas nothere -asm out.asm", "",
       "Cannot open the source file NOTHERE.BAS: No such file or directory"},
      {"-bas prog -asm nodir/out.asm", "",
       "Cannot write the assembly file NODIR/OUT.ASM: the folder NODIR does not exist"},
      {"-bas prog -asm out.asm -exe nodir/x", "",
       "Cannot write the executable NODIR/X.EXE: the folder NODIR does not exist"},
      {"-bas prog -asm out.asm", "TMP=D/absent",
       "The work folder D/absent (named by TMP) cannot be used: No such file or directory"},
      {"-bas prog -asm out.asm", "TEMP=D/prog.bas",
       "The work folder D/prog.bas (named by TEMP) is not a folder"},
      {"-bas", "", "Missing value for -bas: it must be followed by a file name"},
      {"-bas -asm out.asm", "", "Missing value for -bas: it must be followed by a file name"},
      {"-bas prog -asm out.asm -exe", "", "Missing value for -exe: it must be followed by a file name"},
      {"-bas prog -asm out.asm -s", "", "Missing value for -s: it must be followed by a number"},
      {"-bas prog -asm out.asm -s 12k", "",
       "Invalid value for -s: it must be a number from 1024 to 2147483647"},
      {"-bas prog -asm out.asm -s 1023", "",
       "Invalid value for -s: it must be a number from 1024 to 2147483647"},
      {"-bas prog -asm out.asm -s 0x400", "",
       "Invalid value for -s: it must be a number from 1024 to 2147483647"},
      {"-bas prog -asm out.asm -max 12x", "",
       "Invalid value for -max: it must be a number from 1 to 32767"},
      {"-bas prog -asm out.asm -max 32768", "",
       "Invalid value for -max: it must be a number from 1 to 32767"},
      {"-bas prog -asm out.asm -q x", "", "Unknown option -Q: orvik -h lists the options"},
      {"-bas prog -asm out.asm -O x", "", "Unexpected word X: give the source file with -bas FILE"},
      {"prog.bas -asm out.asm", "", "Unexpected word PROG.BAS: give the source file with -bas FILE"},
      {"-asm out.asm", "", "No source file: give it with -bas FILE"},
      {"-bas prog", "", "No assembly file: give it with -asm FILE"},
  };
  for (const Case& c : cases) {
    Outcome r = Orvik(c.words, c.env);
    EXPECT_EQ(2, r.status) << c.words << " " << c.env << "\n" << r.screen;
    EXPECT_EQ(WithDir(c.line, dir_.string()), LastNonEmptyLine(r.screen))
        << c.words << " " << c.env << "\n" << r.screen;
    // One line, and never the report of a fault of the compiler.
    EXPECT_EQ(std::string::npos, r.screen.find("ERROR IN MAIN PROGRAM")) << c.words;
    EXPECT_FALSE(fs::exists(dir_ / "OUT.ASM")) << c.words;
  }
}

TEST_F(CommandLine, HelpPrintsTheUsageAndCompilesNothing) {
  for (const char* words : {"--help", "-h", "-bas prog -asm out.asm --HELP", "-x -h"}) {
    Outcome r = Orvik(words);
    EXPECT_EQ(0, r.status) << words;
    EXPECT_NE(std::string::npos,
              r.screen.find("orvik -bas FILE -asm FILE [-exe FILE] [-s SIZE] [-max NUMBER] "
                            "[-logtofile] [-g]\n"))
        << words << "\n" << r.screen;
    for (const char* option : {"\n -bas FILE ", "\n -asm FILE ", "\n -exe FILE ", "\n -s SIZE ",
                               "\n -max NUMBER ", "\n -logtofile ", "\n -g ", "\n -h, --help "})
      EXPECT_NE(std::string::npos, r.screen.find(option)) << words << ": " << option;
    EXPECT_FALSE(fs::exists(dir_ / "fixedbas.bas")) << words;
  }
}

TEST_F(CommandLine, StringAreaOfOneTemporaryIsAccepted) {
  Outcome r = Orvik("-bas prog -asm out.asm -s 1024");
  ASSERT_EQ(0, r.status) << r.screen;
  std::string out = ReadFile(dir_ / "OUT.ASM");
  EXPECT_EQ("TmpStringSize DD  1024\r\n", out.substr(out.rfind("TmpStringSize")));
}

// With -logtofile a mistake found once the log is open is logged as
// number 0 on line 0, so a caller that reads the log sees it.
TEST_F(CommandLine, MistakeIsLoggedWithLogToFile) {
  Outcome r = Orvik("-bas prog -asm nodir/out.asm -logtofile");
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(" 0 \r\nCannot write the assembly file NODIR/OUT.ASM: the folder NODIR does not exist\r\n"
            " 0 \r\n",
            ReadFile(dir_ / "orvik.log"));
}

// An include/ folder in the current directory that lacks the library texts
// (a project's own headers) does not hide the library beside the compiler.
TEST_F(CommandLine, ForeignIncludeFolderDoesNotHideTheLibrary) {
  fs::remove(dir_ / "include");
  fs::create_directory(dir_ / "include");
  std::ofstream(dir_ / "include" / "myheader.h") << "/* not the library */\n";
  Outcome r = Orvik("-bas prog -asm out.asm");
  ASSERT_EQ(0, r.status) << r.screen;
  // The library beside the compiler starts with its own start-up text.
  std::string beside = ReadFile(fs::path(ORVIK_BIN).parent_path() / "include" / "code.inc");
  std::string out = ReadFile(dir_ / "OUT.ASM");
  size_t start = beside.find_first_not_of("\r\n");
  ASSERT_NE(std::string::npos, start);
  std::string firstLine = beside.substr(start, beside.find_first_of("\r\n", start) - start);
  EXPECT_EQ(firstLine, out.substr(0, firstLine.size()));
}

// When neither folder holds the library, the one line names both.
TEST_F(CommandLine, MissingLibraryNamesEveryPlaceSearched) {
  fs::remove(dir_ / "include");
  fs::create_directory(dir_ / "include");
  fs::create_directory(dir_ / "bin");
  fs::copy_file(ORVIK_BIN, dir_ / "bin" / "orvik");
  std::string d = dir_.string();
  std::string cmd = "cd '" + d + "' && TEMP='" + d + "' TMP= bin/orvik -bas prog -asm out.asm > screen.txt 2>&1";
  int raw = std::system(cmd.c_str());
  EXPECT_EQ(2, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
  EXPECT_EQ("Cannot find the run-time library: neither " + d + "/include (no code.inc) nor " + d +
                "/bin/include (no such folder) holds all its texts",
            LastNonEmptyLine(ReadFile(dir_ / "screen.txt")));
}
}  // namespace

namespace {
// The assembler's messages name the line of the Basic file: for an ASM
// block the line inside the block, for generated code (an instruction or a
// declaration) the statement it came from. Uses the real library beside the
// compiler and nasm from PATH.
TEST_F(CommandLine, AssemblerMessagesNameTheBasicLine) {
  if (std::system("command -v nasm > /dev/null 2>&1") != 0) GTEST_SKIP() << "no nasm";
  fs::remove(dir_ / "include");
  std::ofstream(dir_ / "prog.bas", std::ios::binary)
      << "x = 2\r\nASM\r\nmov eax, [y]\r\nEND ASM\r\ni% = 70000\r\nDIMINT k = 70000\r\n";
  Outcome r = Orvik("-bas prog -asm out.asm -exe out.exe");
  EXPECT_EQ(3, r.status) << r.screen;
  for (const char* place : {"\nPROG.BAS:3: error: ", "\nPROG.BAS:5: warning: word data exceeds bounds",
                            "\nPROG.BAS:6: warning: word data exceeds bounds"})
    EXPECT_NE(std::string::npos, r.screen.find(place)) << place << "\n" << r.screen;
  EXPECT_EQ(std::string::npos, r.screen.find("OUT.ASM:")) << r.screen;
}
}  // namespace
