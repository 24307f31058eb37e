/*
 * Settles where a run keeps its work files and holds that folder against other runs. ChooseWorkDir
 * accepts the named folder or falls back on PrivateFolder, which makes or checks one folder per
 * user inside it. The result is the kind of path WorkDirLock::Acquire takes, where an flock on the
 * lock file keeps a second run waiting. Failures return false with a full sentence in error,
 * except in UserRuntimeDir, which answers "".
 */
#include "host/workdir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <utility>

namespace host {
const char* const kLockFileName = "orvik.lock";

namespace {
// The private folder "orvik-UID" inside a folder that others may write into.
bool PrivateFolder(const std::string& parent, const std::string& shown, std::string& chosen,
                   std::string& error) {
  // User 1000 under "/tmp" gets "/tmp/orvik-1000"; the root folder is emptied first to avoid a
  // double slash.
  std::string dir = (parent == "/" ? "" : parent) + "/orvik-" + std::to_string(getuid());
  std::string named = dir + " " + shown;
  // A folder that already exists is no error here, but it may be anyone's, so the checks below
  // decide whether it is used.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "Cannot create the work folder " + named + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // lstat looks at the entry itself; stat would follow a link and report its target's owner and
  // type.
  if (lstat(dir.c_str(), &st) != 0) {
    error = "Cannot use the work folder " + named + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    error = "The work folder " + named + " is a symbolic link; remove it or set TMP";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "The work folder " + named + " is not a folder; remove it or set TMP";
    return false;
  }
  if (st.st_uid != getuid()) {
    error = "The work folder " + named + " belongs to another user; remove it or set TMP";
    return false;
  }
  // Reached only for the user's own folder, so an older one with wider rights is narrowed to 0700
  // rather than refused.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    error = "Cannot make the work folder " + named + " private: " + std::strerror(errno);
    return false;
  }
  chosen = dir;
  return true;
}
}  // namespace

bool ChooseWorkDir(const std::string& named, const std::string& shown, std::string& chosen,
                   std::string& error) {
  struct stat st;
  if (stat(named.c_str(), &st) != 0) {
    error = "The work folder " + named + " " + shown + " cannot be used: " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "The work folder " + named + " " + shown + " is not a folder";
    return false;
  }
  // A folder the group can write into is the user's own only when the group
  // is the user's own group (as with a umask of 002 and a group per user).
  bool groupShares = (st.st_mode & S_IWGRP) != 0 && st.st_gid != getgid();
  // Owner, others and group must all pass; "/tmp", owned by root and writable by all, goes on to
  // PrivateFolder unless root itself runs, and then the write bit for others still sends it there.
  if (st.st_uid == getuid() && (st.st_mode & S_IWOTH) == 0 && !groupShares) {
    if (access(named.c_str(), W_OK | X_OK) != 0) {
      error = "Cannot write into the work folder " + named + " " + shown + ": " + std::strerror(errno);
      return false;
    }
    chosen = named;
    return true;
  }
  return PrivateFolder(named, shown, chosen, error);
}

std::string UserRuntimeDir() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  // The tests run left to right, so st is read only after stat has filled it.
  if (!base || base[0] != '/' || stat(base, &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != getuid() || (st.st_mode & 077) != 0)
    return "";
  std::string dir = std::string(base) + "/orvik";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return dir;
}

WorkDirLock::~WorkDirLock() { Release(); }

WorkDirLock::WorkDirLock(WorkDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WorkDirLock& WorkDirLock::operator=(WorkDirLock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  fd_ = std::exchange(other.fd_, -1);
  return *this;
}

void WorkDirLock::Release() {
  // Closing the descriptor gives up the flock; the lock file itself stays in the folder.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool WorkDirLock::Acquire(const std::string& dir, std::string& error) {
  Release();
  std::string path = dir + "/" + kLockFileName;
  // With O_CLOEXEC a program started during the run does not inherit the descriptor, which would
  // keep the lock alive after Release.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error = "Cannot lock the work folder " + dir + ": " + path + ": " + std::strerror(errno);
    return false;
  }
  // A short wait passes without a word; a longer one is announced once.
  for (int tries = 0; tries < 20; ++tries) {
    // Twenty tries with 50 ms between them make about one second of silent waiting.
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    usleep(50000);
  }
  std::fprintf(stderr, "orvik: another compile is using the work folder %s; waiting for it to end\n",
               dir.c_str());
  std::fflush(stderr);
  for (;;) {
    // This call blocks without limit; a signal merely restarts it.
    if (flock(fd_, LOCK_EX) == 0) return true;
    if (errno != EINTR) break;
  }
  error = "Cannot lock the work folder " + dir + ": " + std::strerror(errno);
  return false;
}
}  // namespace host
