// Runs the real compiler over every fixture of golden/ and compares what it
// wrote with the fixture's expected texts:
//   NAME.bas     the program (compiled as prog.bas with -asm out.asm -logtofile)
//   NAME.args    the options after -bas prog.bas -asm out.asm (default: -logtofile)
//   NAME.code    Code.txt        NAME.data   Data.txt      NAME.fixed  fixedbas.bas
//   NAME.log     orvik.log       NAME.asm    the output    NAME.screen standard output
//   NAME.subs    subs.txt, byte for byte   NAME.dbg    the debug file (-g)
//   NAME.lines   asmlines.txt, the map of output lines to their origins
//   NAME.status  the exit status (default: 1 when a log is expected, else 0)
// Expected work files are written with LF line ends; the compiler's files must
// end every line with CR LF, which the comparison checks. Without NAME.log
// (and without NAME.status) the log must be empty.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const fs::path& p) { return fs::exists(p); }

std::string WithCrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Visible(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r') out += "<CR>";
    else out += c;
  }
  return out;
}

std::vector<std::string> Fixtures() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(GOLDEN_DIR))
    if (e.path().extension() == ".bas") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, CompilerWritesExpectedTexts) {
  const fs::path dir(GOLDEN_DIR);
  const std::string name = GetParam();
  fs::path work = fs::temp_directory_path() / ("orvik-golden-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(dir / (name + ".bas"), work / "prog.bas");
  fs::create_directory_symlink(dir / "include", work / "include");
  std::string args = "-bas prog.bas -asm out.asm";
  if (Exists(dir / (name + ".args"))) {
    std::string extra = ReadFile(dir / (name + ".args"));
    while (!extra.empty() && (extra.back() == '\n' || extra.back() == '\r')) extra.pop_back();
    args += " " + extra;
  } else {
    args += " -logtofile";
  }
  std::string cmd = "cd '" + work.string() + "' && TEMP='" + work.string() + "' TMP= '" ORVIK_BIN
                    "' " + args + " > stdout.txt 2>&1 < /dev/null";
  int raw = std::system(cmd.c_str());
  int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;

  struct Expect {
    const char* ext;
    const char* actual;
    bool crlf;
  } expects[] = {{".code", "Code.txt", true},      {".data", "Data.txt", true},
                 {".fixed", "fixedbas.bas", true}, {".log", "orvik.log", true},
                 {".asm", "OUT.ASM", true},        {".screen", "stdout.txt", false},
                 {".subs", "subs.txt", false},     {".dbg", "OUT.DBG", true},
                 {".lines", "asmlines.txt", true}};
  for (const Expect& e : expects) {
    fs::path expected = dir / (name + e.ext);
    if (!Exists(expected)) continue;
    std::string want = ReadFile(expected);
    if (e.crlf) want = WithCrLf(want);
    std::string got = Exists(work / e.actual) ? ReadFile(work / e.actual) : "<missing>";
    EXPECT_EQ(Visible(want), Visible(got)) << name << ": " << e.actual << " differs";
  }
  bool logExpected = Exists(dir / (name + ".log"));
  bool statusGiven = Exists(dir / (name + ".status"));
  if (!logExpected && !statusGiven)
    EXPECT_EQ("", ReadFile(work / "orvik.log")) << name << ": the log should be empty";
  int wantStatus = logExpected ? 1 : 0;
  if (Exists(dir / (name + ".status"))) wantStatus = std::stoi(ReadFile(dir / (name + ".status")));
  EXPECT_EQ(wantStatus, status) << name << ": exit status; output:\n"
                                << ReadFile(work / "stdout.txt");
  if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string s = info.param;
                           for (char& c : s)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });
}  // namespace

namespace {
// Runs orvik without arguments in a fresh directory, answering its prompts
// from the given text; gives the exit status and leaves the directory.
int RunInteractive(const std::string& name, const std::string& answers, fs::path& work,
                   std::string& screen) {
  work = fs::temp_directory_path() / ("orvik-ask-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(fs::path(GOLDEN_DIR) / "spine_program.bas", work / "prog.bas");
  fs::create_directory_symlink(fs::path(GOLDEN_DIR) / "include", work / "include");
  { std::ofstream(work / "answers.txt", std::ios::binary) << answers; }
  std::string cmd = "cd '" + work.string() + "' && TEMP='" + work.string() + "' TMP= PATH=/nonexistent '" ORVIK_BIN
                    "' < answers.txt > stdout.txt 2>&1";
  int raw = std::system(cmd.c_str());
  screen = ReadFile(work / "stdout.txt");
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Interactive, AnswersNameTheFilesAndAnExecutableIsAlwaysAsked) {
  fs::path work;
  std::string screen;
  int status = RunInteractive("names", "prog\n\nout\n", work, screen);
  // The prompts, in order, with the default names built from the first answer.
  EXPECT_NE(std::string::npos, screen.find("Basic File: Asm File [PROG.ASM]: EXE File [PROG.EXE]: "))
      << screen;
  EXPECT_TRUE(fs::exists(work / "PROG.ASM"));
  EXPECT_TRUE(fs::exists(work / "fixedbas.bas"));
  // No assembler can be found on this PATH, so building OUT.EXE fails and says so.
  EXPECT_EQ(3, status);
  EXPECT_NE(std::string::npos, screen.find("Cannot start nasm")) << screen;
  fs::remove_all(work);
}

TEST(Interactive, AnEmptyFirstAnswerEndsWithoutFiles) {
  fs::path work;
  std::string screen;
  EXPECT_EQ(0, RunInteractive("empty", "\n", work, screen));
  EXPECT_FALSE(fs::exists(work / "fixedbas.bas"));
  EXPECT_FALSE(fs::exists(work / ".ASM"));
  fs::remove_all(work);
}
}  // namespace

namespace {
// TEMP names the work directory without its one trailing "\"; TMP, when
// set, replaces it.
TEST(WorkDirectory, TmpReplacesTempAndOneTrailingBackslashIsDropped) {
  fs::path base = fs::temp_directory_path() / ("orvik-workdir-" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "temp");
  fs::create_directories(base / "tmp");
  fs::copy_file(fs::path(GOLDEN_DIR) / "size_option.bas", base / "prog.bas");
  fs::create_directory_symlink(fs::path(GOLDEN_DIR) / "include", base / "include");
  auto run = [&](const std::string& env) {
    std::string cmd = "cd '" + base.string() + "' && " + env + " '" ORVIK_BIN
                      "' -bas prog.bas -asm out.asm -logtofile > /dev/null 2>&1 < /dev/null";
    return std::system(cmd.c_str());
  };
  EXPECT_EQ(0, run("TEMP='" + (base / "temp").string() + "\\' TMP="));
  EXPECT_TRUE(fs::exists(base / "temp" / "orvik.log"));
  EXPECT_TRUE(fs::exists(base / "temp" / "Code.txt"));
  EXPECT_EQ(0, run("TEMP='" + (base / "temp").string() + "' TMP='" + (base / "tmp").string() + "'"));
  EXPECT_TRUE(fs::exists(base / "tmp" / "orvik.log"));
  EXPECT_TRUE(fs::exists(base / "tmp" / "fixedbas.bas"));
  fs::remove_all(base);
}
}  // namespace

namespace {
// The line labels of -g are a family of their own: no library text may use
// a name that begins with their prefix.
TEST(DebugInfo, NoLibraryTextUsesTheLineLabelPrefix) {
  for (const auto& e : fs::directory_iterator(fs::path(GOLDEN_DIR) / ".." / ".." / ".." / "include"))
    EXPECT_EQ(std::string::npos, ReadFile(e.path()).find("BasLine")) << e.path();
}
}  // namespace
