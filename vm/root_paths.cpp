#include "root_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <system_error>

namespace dosvm {

namespace fs = std::filesystem;

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

ConfinedRoot::ConfinedRoot(const fs::path& dir) {
  std::error_code ec;
  path = fs::canonical(dir, ec);
  if (ec) path = dir;
  else fd.reset(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool kernelHasOpenat2() {
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
  if (fd < 0) return false;
  close(int(fd));
  return true;
#else
  return false;
#endif
}

namespace {

StepMethod currentMethod = kernelHasOpenat2() ? StepMethod::Openat2 : StepMethod::NoFollow;

constexpr int kMaxLinks = 40;  // links followed in one resolution, as the kernel allows

// Opens the one component `name` of the directory `dir`, never following a
// link (a link itself is opened when O_PATH is asked for); -1 and errno.
int openStep(int dir, const std::string& name, int flags, mode_t mode) {
  flags |= O_NOFOLLOW | O_CLOEXEC;
#ifdef SYS_openat2
  if (currentMethod == StepMethod::Openat2) {
    struct open_how how {};
    how.flags = uint64_t(flags);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return int(syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how));
  }
#endif
  return openat(dir, name.c_str(), flags, mode);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
         });
}

bool validComponent(const std::string& c) {
  if (c.size() > NAME_MAX) return false;  // longer than a name of the host can be
  for (unsigned char ch : c)
    if (ch < 0x20 || std::string("<>|\"*?:").find(char(ch)) != std::string::npos) return false;
  return true;
}

// The entry of the directory `dir` named `name` without regard to case (an
// exact match first, else the first in byte order); "" if none. The
// directory is listed through its descriptor.
std::string findEntry(int dir, const std::string& name) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
  if (!d) {
    if (listing >= 0) close(listing);
    return "";
  }
  std::string best;
  while (const dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && sameIgnoringCase(n, name) && (best.empty() || n < best)) best = n;
  }
  closedir(d);
  return best;
}

bool inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *r != *q) return false;
  return true;
}

// The target of the link open as `link`, found in the directory `below`
// (components under the root), as components under the root; nothing when
// it lies outside. The target is worked out by its text alone.
std::optional<std::vector<std::string>> linkTarget(const ConfinedRoot& root, const std::vector<std::string>& below,
                                                   int link) {
  char text[PATH_MAX];
  ssize_t n = readlinkat(link, "", text, sizeof text);
  if (n <= 0 || size_t(n) >= sizeof text) return std::nullopt;
  fs::path target(std::string(text, size_t(n))), at = root.path;
  for (const std::string& c : below) at /= c;
  std::vector<std::string> out;
  if (!componentsBelowRoot(root.path, (target.is_absolute() ? target : at / target).lexically_normal(), out))
    return std::nullopt;
  return out;
}

ResolvedPath failed(int error) {
  ResolvedPath res;
  res.error = error;
  return res;
}

ResolvedPath found(const ConfinedRoot& root, UniqueFd dir, std::vector<std::string> below, const std::string& name,
                   bool exists, mode_t mode) {
  ResolvedPath res;
  res.exists = exists;
  res.mode = mode;
  res.name = name;
  res.dir = std::move(dir);
  if (name != ".") below.push_back(name);
  res.host = root.path;
  for (const std::string& c : below) res.host /= c;
  res.components = std::move(below);
  return res;
}

UniqueFd rootDescriptor(const ConfinedRoot& root) {
  return UniqueFd(root.fd ? fcntl(root.fd.get(), F_DUPFD_CLOEXEC, 0) : -1);
}

// Walks the components from the root, one at a time (see the top of root_paths.h).
ResolvedPath walk(const ConfinedRoot& root, const std::vector<std::string>& steps, Want want) {
  std::deque<std::string> todo(steps.begin(), steps.end());
  std::vector<std::string> below;  // what the walk has reached, as on disk
  UniqueFd dir = rootDescriptor(root);
  if (!dir) return failed(kErrPathNotFound);
  int links = 0;
  bool lastByLink = false;  // the final name is a link's target: it must exist
  while (!todo.empty()) {
    std::string step = std::move(todo.front());
    todo.pop_front();
    bool last = todo.empty();
    std::string name = findEntry(dir.get(), step);
    if (name.empty()) {
      if (!last) return failed(kErrPathNotFound);
      if (want == Want::Existing || lastByLink) return failed(kErrFileNotFound);
      return found(root, std::move(dir), std::move(below), step, false, 0);
    }
    UniqueFd next(openStep(dir.get(), name, O_PATH, 0));
    struct stat st;
    if (!next || fstat(next.get(), &st) != 0) return failed(last ? kErrFileNotFound : kErrPathNotFound);
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return failed(last ? kErrFileNotFound : kErrPathNotFound);
      std::optional<std::vector<std::string>> target = linkTarget(root, below, next.get());
      if (!target) return failed(kErrAccessDenied);
      todo.insert(todo.begin(), target->begin(), target->end());
      lastByLink = lastByLink || last;
      below.clear();
      dir = rootDescriptor(root);
      continue;
    }
    if (last) return found(root, std::move(dir), std::move(below), name, true, st.st_mode);
    if (!S_ISDIR(st.st_mode)) return failed(kErrPathNotFound);
    below.push_back(name);
    dir = std::move(next);
  }
  // No component left: the path names the root itself (a link may lead there).
  return found(root, std::move(dir), {}, ".", true, S_IFDIR | 0755);
}

}  // namespace

StepMethod stepMethod() { return currentMethod; }
void setStepMethod(StepMethod method) { currentMethod = method; }

bool componentsBelowRoot(const fs::path& root, const fs::path& host, std::vector<std::string>& out) {
  if (!inside(root, host)) return false;
  out.clear();
  auto q = host.begin();
  for (auto r = root.begin(); r != root.end(); ++r) ++q;
  for (; q != host.end(); ++q)
    if (!q->empty()) out.push_back(q->string());
  return true;
}

std::string dosPathOf(const std::vector<std::string>& components) {
  std::string out = "C:\\";
  for (size_t i = 0; i < components.size(); i++) out += (i ? "\\" : "") + components[i];
  return out;
}

ResolvedPath resolveDosPath(const ConfinedRoot& root, const std::vector<std::string>& cwd, const std::string& dosPath,
                            Want want) {
  std::string path = dosPath;
  if (path.size() >= 2 && path[1] == ':') {
    if (std::toupper(uint8_t(path[0])) != 'C') return failed(kErrInvalidDrive);
    path = path.substr(2);
  }
  if (path.empty()) return failed(kErrPathNotFound);

  // Lexical steps first: "." and ".." against the starting directory. What
  // a ".." steps out of must be a directory all the same ("x\..\y" with x a
  // file is path not found, as on DOS).
  std::vector<std::string> steps;
  std::vector<std::vector<std::string>> climbed;
  bool fromRoot = path[0] == '\\' || path[0] == '/';
  if (!fromRoot) steps = cwd;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    std::string c = path.substr(start, end - start);
    start = end + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (steps.empty()) return failed(kErrAccessDenied);  // above the root
      climbed.push_back(steps);
      steps.pop_back();
      continue;
    }
    if (!validComponent(c)) return failed(kErrPathNotFound);
    steps.push_back(c);
  }
  for (const std::vector<std::string>& prefix : climbed) {
    ResolvedPath dir = walk(root, prefix, Want::Existing);
    if (dir.error || !S_ISDIR(dir.mode)) return failed(kErrPathNotFound);
  }
  // A name that ends in a separator names a directory ("x\" with x a file
  // is path not found).
  bool directoryOnly = path.size() > 1 && (path.back() == '\\' || path.back() == '/');
  ResolvedPath res = walk(root, steps, want);
  if (!res.error && directoryOnly && !(res.exists && S_ISDIR(res.mode))) return failed(kErrPathNotFound);
  return res;
}

int openConfined(const ResolvedPath& p, int flags, mode_t mode) {
  if (p.exists && !S_ISREG(p.mode)) return -EACCES;
  UniqueFd fd(openStep(p.dir.get(), p.name, flags | O_NONBLOCK | O_NOCTTY, mode));
  if (!fd) return -errno;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -EACCES;  // swapped meanwhile
  int status = fcntl(fd.get(), F_GETFL);
  if (status < 0 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) < 0) return -errno;
  return fd.release();
}

}  // namespace dosvm
