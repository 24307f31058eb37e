/*
 * Checks how DOS path strings resolve to places below a root directory on the host. SetUp() builds
 * a fresh tree for each test; the tests pass paths to resolve() and compare the error, the
 * components or the host path that come back. Nothing is opened or created through the results, so
 * only the resolution itself is under test.
 */
#include "root_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace dosvm;

class Confine : public ::testing::Test {
 protected:
  fs::path base, root;
  void SetUp() override {
    base = fs::temp_directory_path() / ("dosvm-confine-" + std::to_string(getpid()));
    fs::remove_all(base);
    root = base / "root";
    fs::create_directories(root / "Sub" / "Deeper");
    fs::create_directories(base / "outside");
    std::ofstream(root / "Data.TXT") << "x";
    fs::create_symlink(base / "outside", root / "out");
    fs::create_symlink("Sub", root / "in");
    // canonical() throws on a missing path, so it runs after the tree is built. The expected host
    // paths start from this root, which must hold no links of the temporary directory's own.
    root = fs::canonical(root);
  }
  void TearDown() override { fs::remove_all(base); }
  ResolvedPath resolve(const std::string& p, std::vector<std::string> cwd = {}, Want w = Want::Existing) {
    return resolveDosPath(root, cwd, p, w);
  }
};

TEST_F(Confine, MatchesNamesWithoutCase) {
  ResolvedPath r = resolve("c:\\data.txt");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.host, root / "Data.TXT");
  EXPECT_EQ(resolve("SUB/deeper").components, (std::vector<std::string>{"Sub", "Deeper"}));
}

TEST_F(Confine, NewNamesAreKeptAsGiven) {
  ResolvedPath r = resolve("sub\\NewFile.Txt", {}, Want::MayBeNew);
  EXPECT_EQ(r.error, 0);
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.host, root / "Sub" / "NewFile.Txt");
}

TEST_F(Confine, NothingClimbsAboveTheRoot) {
  EXPECT_EQ(resolve("..\\root\\Data.TXT").error, kErrAccessDenied);
  // One ".." from Sub lands on the root itself, which is the empty component list; a second one
  // would leave it and is refused.
  EXPECT_EQ(resolve("..", {"Sub"}).components, std::vector<std::string>{});
  EXPECT_EQ(resolve("..\\..", {"Sub"}).error, kErrAccessDenied);
  EXPECT_EQ(resolve("\\Sub\\..\\..\\x").error, kErrAccessDenied);
}

TEST_F(Confine, AbsolutePathsStartAtTheRoot) {
  // Looked for as etc below the root, which the tree does not have, so the host's own file is not
  // reached.
  EXPECT_EQ(resolve("/etc/passwd").error, kErrPathNotFound);
  EXPECT_EQ(resolve("\\Data.txt", {"Sub"}).host, root / "Data.TXT");
  EXPECT_EQ(resolve("D:\\Data.txt").error, kErrInvalidDrive);
}

TEST_F(Confine, LinksAreFollowedOnlyInside) {
  EXPECT_EQ(resolve("out").error, kErrAccessDenied);
  EXPECT_EQ(resolve("out\\anything", {}, Want::MayBeNew).error, kErrAccessDenied);
  ResolvedPath r = resolve("in\\deeper");
  EXPECT_EQ(r.error, 0);
  // The components name the link's target, Sub, and not the link "in".
  EXPECT_EQ(r.components, (std::vector<std::string>{"Sub", "Deeper"}));
}

TEST_F(Confine, WildcardsAndControlCharactersAreRefused) {
  EXPECT_EQ(resolve("*.txt").error, kErrPathNotFound);
  // The literal is split because \x takes every hex digit after it: "\x01b" would be the single
  // character 1Bh.
  EXPECT_EQ(resolve("a\x01" "b").error, kErrPathNotFound);
}

// What a ".." steps out of, and a name ending in a separator, must be
// directories; a component longer than a host name is path not found.
TEST_F(Confine, PathsThroughFilesAreNotFound) {
  struct Case {
    const char* path;
    Want want;
    int error;
  };
  const Case cases[] = {
      {"Data.TXT\\", Want::Existing, kErrPathNotFound},
      {"Data.TXT/", Want::MayBeNew, kErrPathNotFound},
      {"C:/Data.TXT/../Sub", Want::Existing, kErrPathNotFound},
      {"Data.TXT\\..\\New", Want::MayBeNew, kErrPathNotFound},
      {"nosuch\\..\\Data.TXT", Want::Existing, kErrPathNotFound},
      {"NewDir\\", Want::MayBeNew, kErrPathNotFound},
      {"Sub\\", Want::Existing, 0},
      {"in\\..\\Data.TXT", Want::Existing, 0},
      {"Sub\\Deeper\\..\\..\\Data.TXT", Want::Existing, 0},
      {"\\", Want::Existing, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(c.path, {}, c.want).error, c.error) << c.path;
  // 255 bytes is the longest name common Linux file systems take, so 255 passes and 256 fails,
  // also below a subdirectory.
  EXPECT_EQ(resolve(std::string(255, 'n'), {}, Want::MayBeNew).error, 0);
  EXPECT_EQ(resolve(std::string(256, 'n'), {}, Want::MayBeNew).error, kErrPathNotFound);
  EXPECT_EQ(resolve("Sub\\" + std::string(259, 'n'), {}, Want::MayBeNew).error, kErrPathNotFound);
}
