/*
 * Finds the kit's programs and runs them as child processes, waiting for their end. A
 * close-on-exec pipe tells a failed execv from a program that itself exits with 127.
 */
#include "run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
std::string OwnDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink adds no terminating null, so the length comes from its result.
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash);
}
}  // namespace

std::string FindTool(const std::string& appDir, const std::string& name) {
  // Beside make itself first (an installed kit keeps its programs together),
  // then in the application directory, then on PATH.
  for (const std::string& dir : {OwnDir(), appDir}) {
    if (dir.empty()) continue;
    std::string beside = dir + "/" + name;
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "";
  size_t i = 0;
  while (i <= all.size()) {
    size_t j = all.find(':', i);
    if (j == std::string::npos) j = all.size();
    std::string candidate = all.substr(i, j - i) + "/" + name;
    // j > i skips empty PATH entries, as in "/bin::/usr/bin".
    if (j > i && access(candidate.c_str(), X_OK) == 0) return candidate;
    i = j + 1;
  }
  return "";
}

int Run(const std::string& path, const std::vector<std::string>& args, const std::string& cwd,
        const std::vector<std::string>& env, const std::string& output) {
  // Flushes make's own buffered output first, so that it comes before the child's.
  std::fflush(nullptr);
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(ready[0]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    if (!output.empty()) {
      int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(127);
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    // putenv keeps the pointer; env outlives the execv, and the change stays in the child.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    char failed = 1;  // tells the parent that the program never started
    (void)!write(ready[1], &failed, 1);
    _exit(127);
  }
  // The parent's write end must be closed, or the read below would never see the end of the pipe.
  // A successful execv closes the child's end, so the read then gives 0 bytes.
  close(ready[1]);
  char failed = 0;
  bool notStarted = read(ready[0], &failed, 1) == 1;
  close(ready[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  if (notStarted) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by a signal gives 128 plus its number: signal 11 gives 139.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
