// The compiler's modes for editors, run as the editor runs them: each fixture
// of assist/ is a .bas program beside the exact standard output of
//   NAME.check     orvik -check NAME.bas   (empty: no error)
//   NAME.outline   orvik -outline NAME.bas
// The source is copied into a directory of its own first, which must hold
// nothing else afterwards; the temporary directory given to the compiler
// must be empty again too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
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

std::vector<std::string> Fixtures() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(ASSIST_DIR))
    if (e.path().extension() == ".bas") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Answer {
  int status;
  std::string out;
};

fs::path FreshDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("orvik_assist_test_" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs orvik in dir with the given arguments and TMPDIR set to tmp.
Answer Orvik(const fs::path& dir, const fs::path& tmp, const std::string& args) {
  std::string cmd = "cd '" + dir.string() + "' && TEMP= TMP= TMPDIR='" + tmp.string() + "' '" +
                    ORVIK_BIN + "' " + args + " > '" + (tmp.parent_path() / "stdout").string() + "'";
  int raw = std::system(cmd.c_str());
  Answer r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(tmp.parent_path() / "stdout")};
  fs::remove(tmp.parent_path() / "stdout");
  return r;
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class Assist : public ::testing::TestWithParam<std::string> {};

TEST_P(Assist, ModesPrintExactlyTheExpectedLines) {
  const std::string name = GetParam();
  fs::path base = FreshDir(name);
  fs::path src = base / "src", tmp = base / "tmp";
  fs::create_directories(src);
  fs::create_directories(tmp);
  fs::copy_file(fs::path(ASSIST_DIR) / (name + ".bas"), src / "prog.bas");
  for (const char* mode : {"check", "outline"}) {
    fs::path expected = fs::path(ASSIST_DIR) / (name + "." + mode);
    if (!fs::exists(expected)) continue;
    std::string want = ReadFile(expected);
    Answer r = Orvik(src, tmp, std::string("-") + mode + " prog.bas");
    EXPECT_EQ(r.out, want) << mode;
    bool error = want.empty() ? false : (std::string(mode) == "check" || want.rfind("error\t") != std::string::npos);
    EXPECT_EQ(r.status, error ? 1 : 0) << mode;
    EXPECT_EQ(Entries(src), std::set<std::string>{"prog.bas"}) << mode << ": a file appeared beside the source";
    EXPECT_TRUE(Entries(tmp).empty()) << mode << ": the private work directory was left behind";
  }
  fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Assist, ::testing::ValuesIn(Fixtures()),
                         [](const auto& info) { return info.param; });

// -words lists the statement table, the functions and the inner words, each
// once, with its kind; a few of each kind are checked by name.
TEST(AssistWords, ListsTheCompilersWordsByKind) {
  fs::path base = FreshDir("words"), tmp = base / "tmp";
  fs::create_directories(tmp);
  Answer r = Orvik(base, tmp, "-words");
  EXPECT_EQ(r.status, 0);
  std::set<std::string> lines, words;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(lines.insert(line).second) << "twice: " << line;
    words.insert(line.substr(line.find('\t') + 1));
  }
  for (const char* want : {"statement\tprint", "statement\tdim", "statement\tsub", "statement\tfillbox",
                           "statement\tasm", "function\tlen", "function\tmod", "function\ttimer",
                           "string-function\tmid$", "string-function\tinkey$", "word\tthen",
                           "word\tselect", "word\tcase", "word\tuntil"})
    EXPECT_TRUE(lines.count(want)) << "missing: " << want;
  // Operators spelt with signs are no words to complete.
  for (const char* not_word : {"*", "<<", "\\"}) EXPECT_FALSE(words.count(not_word)) << not_word;
  fs::remove_all(base);
}

// A mode without its file, or a missing file, answers without a crash.
TEST(AssistErrors, MissingFileIsReportedAsAnError) {
  fs::path base = FreshDir("missing"), tmp = base / "tmp";
  fs::create_directories(tmp);
  Answer usage = Orvik(base, tmp, "-check 2>/dev/null");
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  Answer r = Orvik(base, tmp, "-check nosuch.bas");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(0, r.out.find('\t', r.out.find('\t') + 1) + 1), "0\t0\t") << r.out;
  EXPECT_NE(r.out.find("nosuch.bas"), std::string::npos) << r.out;
  EXPECT_TRUE(Entries(tmp).empty());
  fs::remove_all(base);
}
}  // namespace
