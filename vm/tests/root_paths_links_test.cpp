// Resolution of DOS names through symbolic links of every shape the root
// may hold: chains, absolute targets, links that leave and come back, links
// to the root and its parent, dangling links, and names matched without
// regard to case. Each row names a path, whether it may be new, and the
// error or the place below the root it must resolve to; every row runs with
// both ways of opening a component (openat2, and the O_NOFOLLOW walk).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "root_paths.h"

namespace fs = std::filesystem;
using namespace dosvm;

namespace {

struct Row {
  const char* path;
  Want want;
  int error;                         // 0: resolves to `below`
  std::vector<std::string> below;    // components below the root
};

class ConfineLinks : public ::testing::TestWithParam<std::tuple<Row, StepMethod>> {
 protected:
  static fs::path base, root;
  static void SetUpTestSuite() {
    base = fs::temp_directory_path() / ("dosvm-links-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "root" / "Dir");
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "secret.txt") << "secret";
    std::ofstream(base / "root" / "Dir" / "file.txt") << "inner";
    root = fs::canonical(base / "root");
    fs::create_symlink("../outside", root / "rel_out");           // relative, outside
    fs::create_symlink(base / "outside", root / "abs_out");       // absolute, outside
    fs::create_symlink("rel_out", root / "chain_out");            // inside -> link outside
    fs::create_symlink("../outside/secret.txt", root / "file_out");
    fs::create_symlink("../outside/missing.txt", root / "dangling_out");
    fs::create_symlink("Dir/missing.txt", root / "dangling_in");
    fs::create_symlink("..", root / "parent");                     // the root's parent
    fs::create_symlink(".", root / "self");                        // the root itself
    fs::create_symlink("../root/Dir", root / "back_in");           // leaves and comes back
    fs::create_symlink(root / "Dir", root / "abs_in");             // absolute, inside
    fs::create_symlink("back_in", root / "chain_in");              // inside -> link inside
    fs::create_symlink("../Dir/file.txt", root / "Dir" / "up_file");  // from a subdirectory
  }
  static void TearDownTestSuite() { fs::remove_all(base); }
};
fs::path ConfineLinks::base, ConfineLinks::root;

using V = std::vector<std::string>;
const Row kRows[] = {
    {"rel_out\\secret.txt", Want::Existing, kErrAccessDenied, {}},
    {"REL_OUT\\secret.txt", Want::Existing, kErrAccessDenied, {}},
    {"abs_out\\secret.txt", Want::Existing, kErrAccessDenied, {}},
    {"chain_out\\secret.txt", Want::Existing, kErrAccessDenied, {}},
    {"chain_out\\new.txt", Want::MayBeNew, kErrAccessDenied, {}},
    {"file_out", Want::Existing, kErrAccessDenied, {}},
    {"File_Out", Want::MayBeNew, kErrAccessDenied, {}},
    {"dangling_out", Want::MayBeNew, kErrAccessDenied, {}},    // outside: not looked at
    {"dangling_out\\x", Want::MayBeNew, kErrAccessDenied, {}},
    {"dangling_in", Want::MayBeNew, kErrFileNotFound, {}},
    {"parent", Want::Existing, kErrAccessDenied, {}},
    {"parent\\outside\\secret.txt", Want::Existing, kErrAccessDenied, {}},
    {"parent\\root\\Dir", Want::Existing, kErrAccessDenied, {}},
    {"self\\self\\Dir\\file.txt", Want::Existing, 0, V{"Dir", "file.txt"}},
    {"self\\..\\x", Want::MayBeNew, 0, V{"x"}},
    {"self\\..\\..\\x", Want::MayBeNew, kErrAccessDenied, {}},
    {"back_in\\file.txt", Want::Existing, 0, V{"Dir", "file.txt"}},
    {"abs_in\\new.txt", Want::MayBeNew, 0, V{"Dir", "new.txt"}},
    {"chain_in\\FILE.TXT", Want::Existing, 0, V{"Dir", "file.txt"}},
    {"dir\\up_file", Want::Existing, 0, V{"Dir", "file.txt"}},
};

TEST_P(ConfineLinks, ResolvesInsideOrRefuses) {
  const auto& [row, method] = GetParam();
  if (method == StepMethod::Openat2 && !kernelHasOpenat2()) GTEST_SKIP() << "the kernel has no openat2";
  StepMethod before = stepMethod();
  setStepMethod(method);
  ResolvedPath r = resolveDosPath(root, {}, row.path, row.want);
  setStepMethod(before);
  EXPECT_EQ(r.error, row.error) << row.path;
  if (row.error == 0) {
    EXPECT_EQ(r.components, row.below) << row.path;
    std::vector<std::string> below;
    EXPECT_TRUE(componentsBelowRoot(root, r.host, below)) << row.path << " -> " << r.host;
  }
}

INSTANTIATE_TEST_SUITE_P(Links, ConfineLinks,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(StepMethod::Openat2, StepMethod::NoFollow)));

}  // namespace
