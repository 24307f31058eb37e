// INT 21h AH=4Bh: SHELL. A program of the machine (an executable inside the
// root) runs in a fresh machine that shares the screen, the keystrokes and
// the budgets, then control returns; "COMMAND.COM /C command" runs the
// command the same way. Anything else is a host command, run by /bin/sh
// only with --allow-host-shell.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "loader.h"
#include "services.h"
#include "trace.h"

extern char** environ;

namespace dosvm {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> splitWords(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') i++;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') j++;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Runs a program of the machine with its command tail (as it is to stand
// in the child's PSP); answers its exit code.
// The child loads the file open as `file` (through /proc/self/fd), so what
// runs is what was checked, whatever the tree holds by then.
int runChild(Machine& m, const ResolvedPath& program, int file, const std::string& tail) {
  m.settleInstructions();  // the child counts against the same budget
  m.s.depth++;
  // The tail goes over as one argument, so its blanks stay as they were.
  Machine child(m.s, "/proc/self/fd/" + std::to_string(file), {});
  child.commandTail = tail;
  child.parent = &m;
  child.cwd = m.cwd;
  child.dosProgramPath = dosPathOf(program.components);
  int code = child.run();
  std::memcpy(m.writeSpan(kTextBase, 4000), child.readSpan(kTextBase, 4000), 4000);
  m.video = child.video;  // one screen: its mode, cursor, palette and registers as the child left them
  vgaHandOver(m, child);  // vga_device.cpp: the graphics mode and frame
  screenSetCursor(m, m.video.row, m.video.col);
  m.s.depth--;
  return code;
}

// A process and every process below it, children first: their ids as the
// kernel lists them in /proc/ID/task/*/children.
std::vector<pid_t> processTree(pid_t pid) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child; children >> child;)
      for (pid_t p : processTree(child)) out.push_back(p);
  }
  out.push_back(pid);
  return out;
}

int runHostCommand(Machine& m, const std::string& command) {
  m.s.out.flush();
  std::filesystem::path dir = m.s.root.path;
  for (const std::string& c : m.cwd) dir /= c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The command gets the default action of SIGXFSZ back (dosvm ignores it
  // to report a file size limit as a failed write).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid;
  int err = posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (err != 0) return -1;
  // Waited for within the run's deadline: a command still running then is
  // killed, and the run ends as out of time.
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (m.deadlinePassed()) {
      for (pid_t p : processTree(pid)) kill(p, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return 255;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// The command tail of the parameter block at ES:EBX (+6 offset, +10
// selector; EBX 0: no block, an empty tail), as the program wrote it. False
// when the block or the tail lies outside memory: the run has ended then,
// as for any bad pointer.
bool commandTail(Machine& m, std::string& out) {
  out.clear();
  if (m.r.ebx == 0) return true;
  uint32_t block = m.linear(m.r.es, m.r.ebx);
  if (!m.inRam(block, 12)) return m.badPointer(block, 12), false;
  uint16_t sel = m.read16(block + 10);
  uint32_t p = m.linear(sel ? sel : m.r.ds, m.read32(block + 6));
  const uint8_t* tail = m.readSpan(p, 1);
  if (!tail || !m.inRam(p + 1, tail[0])) return m.badPointer(p, tail ? tail[0] + 1u : 1u), false;
  out.assign(reinterpret_cast<const char*>(tail + 1), tail[0]);
  return true;
}

// INT 21h AH=4Bh AL=00h: load and execute program (DS:EDX name, ES:EBX parameter block)
void execProgram(Machine& m) {
  if (m.r.al() != 0) return m.failWith(1);
  std::string name;
  if (!dosNameArg(m, m.linear(m.r.ds, m.r.edx), name)) return;
  std::string given;  // the tail as the program wrote it: the child gets it so
  if (!commandTail(m, given)) return;
  std::string tail = trim(given);
  std::string program = trim(name), commandLine = trim(program + " " + tail);
  std::string base = lower(program.substr(program.find_last_of("\\/:") + 1));
  if (base == "command.com" || base == "command") {
    if (lower(tail.substr(0, 2)) != "/c") return m.failWith(kErrFileNotFound);
    commandLine = trim(tail.substr(2));
    std::vector<std::string> words = splitWords(commandLine);
    if (words.empty()) return m.succeed();
    program = words[0];
    tail = trim(commandLine.substr(commandLine.find(program) + program.size()));
    given = tail.empty() ? "" : " " + tail;  // as COMMAND.COM passes it on
  }
  DOSVM_TRACE(kTraceDos, "exec \"%s\" with \"%s\"", program.c_str(), tail.c_str());

  ResolvedPath p = resolveDosPath(m.s.root, m.cwd, program, Want::Existing);
  if (p.error && program.find('.') == std::string::npos)
    p = resolveDosPath(m.s.root, m.cwd, program + ".exe", Want::Existing);
  UniqueFd file(p.error ? -1 : openConfined(p, O_RDONLY));  // regular files only, never blocking
  if (file && isExecutableFile("/proc/self/fd/" + std::to_string(file.get()))) {
    if (!limitAllowsShell(m)) return;
    int code = runChild(m, p, file.get(), given);
    m.childReturnCode = uint16_t(code & 0xFF);
    // The child ran out of time, reached a limit or lost its output: so does the program.
    if (m.s.aborted != StopKind::None)
      m.stopWith(m.s.aborted,
                 m.s.aborted == StopKind::Limit ? kExitLimit : m.s.aborted == StopKind::Output ? kExitOutput : kExitStopped,
                 "");
    m.stopEngine();  // the run loop goes on with the budget the child left
    return m.succeed();
  }
  if (!m.s.opt.allowHostShell) {
    m.s.out.flush();
    std::fprintf(stderr, "dosvm: SHELL \"%s\" refused: not a program inside the root (--allow-host-shell runs host commands)\n",
                 escapeGuestText(commandLine).c_str());
    return m.failWith(p.error ? uint16_t(p.error) : kErrAccessDenied);
  }
  int code = runHostCommand(m, commandLine);
  if (code < 0) return m.failWith(kErrFileNotFound);
  m.childReturnCode = uint16_t(code & 0xFF);
  m.succeed();
}

}  // namespace

const std::vector<ServiceEntry> kDosExecServices = {
    {0x4B, execProgram, "load and execute program"},
};

}  // namespace dosvm
