// Confinement of paths: every file and directory operation of the program names a DOS
// path, which is resolved here inside one root directory of the host. "\" and
// "/" separate components, "C:" is the only drive and names the root, a path
// starting with a separator starts at the root, ".." never climbs above the
// root, components match existing names without regard to case (a new name
// is used as given), and a symbolic link is followed only when its target
// lies inside the root. What a ".." steps out of and a name that ends in a
// separator must be directories; a component longer than the host's names
// can be is path not found.
//
// Resolution never hands a path to the kernel: it starts at a descriptor of
// the root and opens one component at a time relative to the directory
// reached so far, never letting the kernel follow a link (openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else openat
// with O_NOFOLLOW). A link found on the way is read and its target worked out
// here, as names below the root. What the program then does (open, create,
// delete, rename, ...) acts on a name inside the descriptor of the directory
// that holds it, again without following links. So whatever else changes the
// tree meanwhile, no operation reaches a place outside the root.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dosvm {

// DOS error codes the resolution can give.
constexpr int kErrFileNotFound = 2, kErrPathNotFound = 3, kErrAccessDenied = 5, kErrInvalidDrive = 15;

// A file descriptor owned by one object and closed with it.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The root: its canonical host path and a descriptor of it (O_PATH), where
// every resolution starts. The descriptor is invalid when `dir` is not a
// directory.
struct ConfinedRoot {
  std::filesystem::path path;
  UniqueFd fd;
  ConfinedRoot() = default;
  ConfinedRoot(const std::filesystem::path& dir);  // NOLINT: a path stands for its root
};

struct ResolvedPath {
  int error = 0;                          // 0, or a DOS error code
  bool exists = false;
  std::vector<std::string> components;    // the path below the root, as on disk
  std::filesystem::path host;             // root / components: for messages and traces only
  UniqueFd dir;                           // the directory holding the entry (O_PATH)
  std::string name;                       // the entry's name in `dir`, "." for the root itself
  mode_t mode = 0;                        // the entry's type and permissions, when it exists
};

enum class Want { Existing, MayBeNew };

ResolvedPath resolveDosPath(const ConfinedRoot& root, const std::vector<std::string>& cwd,
                            const std::string& dosPath, Want want);

// Opens the regular file that a resolved path names, or creates it (flags as
// for open(2)): never follows a link, never blocks, and refuses anything but
// a regular file - a directory, FIFO, device or socket - with -EACCES.
// A file it creates gets `mode`. Answers the descriptor or -errno.
int openConfined(const ResolvedPath& p, int flags, mode_t mode = 0644);

// How one component is opened: by openat2 where the kernel has it (chosen at
// start-up by a probe call), else by openat with O_NOFOLLOW. Tests choose.
enum class StepMethod { Openat2, NoFollow };
StepMethod stepMethod();
void setStepMethod(StepMethod method);
bool kernelHasOpenat2();

// The components of a host path below the root, or false when it is outside.
bool componentsBelowRoot(const std::filesystem::path& root, const std::filesystem::path& host,
                         std::vector<std::string>& out);

// "C:\DIR\NAME" for components below the root.
std::string dosPathOf(const std::vector<std::string>& components);

}  // namespace dosvm
