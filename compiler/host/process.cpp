/*
 * Finds a helper program and runs it to its end, optionally collecting what it prints. FindProgram
 * yields a path or "", and RunProgram takes such a path together with the arguments. Everything
 * happens in the calling thread, which blocks until the program has ended.
 */
#include "host/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    // An empty PATH entry, which a shell would take as the current directory, is skipped.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0 && !IsDirectory(candidate)) return candidate;
    }
    i = j + 1;
  }
  return "";
}

int RunProgram(const std::string& path, const std::vector<std::string>& args, std::string* output) {
  // Text still buffered here would otherwise appear after the program's own output.
  std::fflush(stdout);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    // The child's copies on 1 and 2 lose the close-on-exec mark through dup2, while the pipe's
    // original ends vanish at exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  }
  pid_t pid;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    // The parent must drop its write end first, or the read below would never see the end of the
    // pipe.
    close(pipeFds[1]);
    if (spawned == 0) {
      char buf[4096];
      ssize_t n;
      // The pipe is emptied before waitpid, since a child blocked on a full pipe would never exit.
      while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) output->append(buf, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
  }
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by a signal follows the shell's custom: signal 9 gives 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
}  // namespace host
