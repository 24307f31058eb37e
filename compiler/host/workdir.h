// The work directory of one run: chosen so that no other user can read or
// plant its files, and held under an exclusive lock for the whole run, so
// that two compiles never share their work files.
#pragma once
#include <string>

namespace host {
// The folder a run keeps its work files in, given the folder the user named
// (TMP or TEMP) or the host's temporary folder. A folder that belongs to the
// user and that no one else can write into (its group may, when that is the
// user's own group) is used as it is; any other (such as /tmp) gets a
// private folder "orvik-UID" inside it, made with mode 0700
// and refused when it is a symbolic link, no folder or another user's.
// False, with one line naming the folder in error, when neither can be used;
// shown ("(named by TMP)") follows the folder's name in it.
bool ChooseWorkDir(const std::string& named, const std::string& shown, std::string& chosen,
                   std::string& error);

// The folder "orvik" inside XDG_RUNTIME_DIR (made when missing), when that
// names a folder of the user's that no one else can enter; "" otherwise.
std::string UserRuntimeDir();

// The exclusive lock of a work directory, held from Acquire until Release,
// until the lock is destroyed or overwritten, or until the process ends. A second run waits for the first and
// says so on stderr when the wait lasts more than a moment.
class WorkDirLock {
 public:
  WorkDirLock() = default;
  ~WorkDirLock();
  WorkDirLock(const WorkDirLock&) = delete;
  WorkDirLock& operator=(const WorkDirLock&) = delete;
  WorkDirLock(WorkDirLock&& other) noexcept;
  WorkDirLock& operator=(WorkDirLock&& other) noexcept;  // releases its own lock first
  // False, with the reason in error, when the lock file cannot be made.
  bool Acquire(const std::string& dir, std::string& error);
  void Release();

 private:
  int fd_ = -1;
};

// The name of the lock file inside the work directory.
extern const char* const kLockFileName;
}  // namespace host
