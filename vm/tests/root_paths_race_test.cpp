// What another process may change between the resolution of a name and its
// use: a directory swapped for a link to outside, the final name swapped for
// a link or a FIFO. Each swap is made at exactly that moment (after
// resolveDosPath, before the operation), with both ways of opening a
// component; the operation must stay inside the root or be refused, and
// never block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "root_paths.h"

namespace fs = std::filesystem;
using namespace dosvm;

namespace {

class ConfineRace : public ::testing::TestWithParam<StepMethod> {
 protected:
  fs::path base, root, outside;
  StepMethod before = stepMethod();
  void SetUp() override {
    if (GetParam() == StepMethod::Openat2 && !kernelHasOpenat2()) GTEST_SKIP() << "the kernel has no openat2";
    setStepMethod(GetParam());
    base = fs::temp_directory_path() / ("dosvm-race-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "root" / "sub");
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "secret.txt") << "secret";
    std::ofstream(base / "root" / "file.txt") << "inner";
    root = fs::canonical(base / "root");
    outside = fs::canonical(base / "outside");
  }
  void TearDown() override {
    setStepMethod(before);
    if (!base.empty()) fs::remove_all(base);
  }
  ResolvedPath resolve(const std::string& path, Want want) { return resolveDosPath(root, {}, path, want); }
  std::string outsideText() {
    std::ifstream in(outside / "secret.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_P(ConfineRace, DirectorySwappedForALinkKeepsTheCreateInside) {
  ResolvedPath p = resolve("sub\\new.txt", Want::MayBeNew);
  ASSERT_EQ(p.error, 0);
  fs::rename(root / "sub", root / "moved");
  fs::create_symlink(outside, root / "sub");
  int fd = openConfined(p, O_RDWR | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(fs::exists(root / "moved" / "new.txt"));
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  ASSERT_EQ(mkdirat(p.dir.get(), "newdir", 0755), 0);  // the same for what acts on a name
  EXPECT_TRUE(fs::is_directory(root / "moved" / "newdir"));
  EXPECT_FALSE(fs::exists(outside / "newdir"));
}

TEST_P(ConfineRace, FileSwappedForALinkIsRefused) {
  ResolvedPath p = resolve("file.txt", Want::Existing);
  ASSERT_EQ(p.error, 0);
  fs::remove(root / "file.txt");
  fs::create_symlink(outside / "secret.txt", root / "file.txt");
  EXPECT_LT(openConfined(p, O_RDWR | O_TRUNC), 0);
  EXPECT_LT(openConfined(p, O_RDWR | O_CREAT | O_TRUNC), 0);
  EXPECT_EQ(outsideText(), "secret");
}

TEST_P(ConfineRace, NewNameMadeALinkIsRefused) {
  ResolvedPath p = resolve("planted.txt", Want::MayBeNew);
  ASSERT_EQ(p.error, 0);
  ASSERT_FALSE(p.exists);
  fs::create_symlink(outside / "secret.txt", root / "planted.txt");
  EXPECT_LT(openConfined(p, O_RDWR | O_CREAT | O_TRUNC), 0);
  EXPECT_EQ(outsideText(), "secret");
}

TEST_P(ConfineRace, FileSwappedForAFifoIsRefusedWithoutBlocking) {
  ResolvedPath p = resolve("file.txt", Want::Existing);
  ASSERT_EQ(p.error, 0);
  fs::remove(root / "file.txt");
  ASSERT_EQ(mkfifo((root / "file.txt").c_str(), 0644), 0);
  for (int flags : {O_RDONLY, O_WRONLY, O_RDWR, O_RDWR | O_CREAT | O_TRUNC})
    EXPECT_LT(openConfined(p, flags), 0) << flags;
  ResolvedPath again = resolve("file.txt", Want::Existing);  // found as a FIFO: refused at once
  ASSERT_EQ(again.error, 0);
  EXPECT_EQ(openConfined(again, O_RDONLY), -EACCES);
}

INSTANTIATE_TEST_SUITE_P(Methods, ConfineRace, ::testing::Values(StepMethod::Openat2, StepMethod::NoFollow),
                         [](const auto& info) { return info.param == StepMethod::Openat2 ? "openat2" : "nofollow"; });

}  // namespace
