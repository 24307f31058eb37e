/*
 * Finds a helper executable and runs it as a child process that inherits the compiler's
 * environment and standard streams, blocking until the child ends.
 */
#include "host/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>

#include "host/files.h"

extern char** environ;

namespace host {
std::string FindProgram(const std::string& name) {
  std::string beside = ExecutableDir() + "/" + name;
  if (access(beside.c_str(), X_OK) == 0) return beside;
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string all(path);
  size_t i = 0;
  while (i <= all.size()) {
    size_t j = all.find(':', i);
    if (j == std::string::npos) j = all.size();
    std::string dir = all.substr(i, j - i);
    // An empty PATH entry, which shells take as the current directory, is skipped:
    // "/bin::/usr/bin" tries two directories.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0 && !IsDirectory(candidate)) return candidate;
    }
    i = j + 1;
  }
  return "";
}

int RunProgram(const std::string& path, const std::vector<std::string>& args) {
  // Buffered output goes out first, so it appears before anything the child prints.
  std::fflush(stdout);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by a signal gives 128 plus the signal's number, as in shells: SIGKILL, 9, gives
  // 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
}  // namespace host
