// The machine as the target of gdb_server.h (see gdb_target.h).
#include "gdb_target.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "gdb_server.h"
#include "machine.h"
#include "window.h"

namespace dosvm {

namespace {

// gdb's register numbers -> the engine's.
constexpr Reg kEngineRegs[gdb::kRegisterCount] = {Reg::Eax, Reg::Ecx, Reg::Edx, Reg::Ebx, Reg::Esp, Reg::Ebp,
                                                  Reg::Esi, Reg::Edi, Reg::Eip, Reg::Eflags, Reg::Cs, Reg::Ss,
                                                  Reg::Ds,  Reg::Es,  Reg::Fs,  Reg::Gs};

// The machine's registers and memory for the server. Selectors are changed
// only to descriptors the machine has; CS not at all (a far jump would need
// a code descriptor, and the engine cannot be moved to one from a hook).
class MachineTarget : public gdb::Target {
 public:
  explicit MachineTarget(Machine& m) : m_(m) {}

  void readRegisters(uint32_t regs[gdb::kRegisterCount]) override {
    for (int i = 0; i < gdb::kRegisterCount; i++) regs[i] = m_.engine->reg(kEngineRegs[i]);
  }
  bool writeRegister(int reg, uint32_t value) override {
    if (reg < 0 || reg >= gdb::kRegisterCount) return false;
    if (reg == gdb::kCs) return value == m_.engine->reg(Reg::Cs);
    if (reg >= gdb::kSs && (value > 0xFFFF || !m_.selectorInUse(uint16_t(value)))) return false;
    m_.engine->writeReg(kEngineRegs[reg], value);
    if (reg == gdb::kEip) movedTo = value;
    return true;
  }
  bool readMemory(uint32_t address, uint8_t* out, uint32_t length) override {
    const uint8_t* p = m_.readSpan(address, length);
    if (!p) return false;
    std::memcpy(out, p, length);
    return true;
  }
  // Code that the engine has translated is translated again after a change.
  bool writeMemory(uint32_t address, const uint8_t* data, uint32_t length) override {
    uint8_t* p = m_.writeSpan(address, length);  // never the machine's own tables
    if (!p) return false;
    std::memcpy(p, data, length);
    m_.engine->invalidate(address, length);
    return true;
  }

  // The watchpoints, served by the engine's memory hooks: `watched` keeps
  // them for onAccess; the current run ends so that the hooks are in force
  // from the next instruction on.
  bool watchpointsChanged(const std::set<gdb::Watchpoint>& all) override {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const gdb::Watchpoint& w : all)
      ranges.push_back({w.address, uint32_t(std::min<uint64_t>(uint64_t(w.address) + w.length, 0xFFFFFFFFu))});
    Engine::AccessHook hook;
    if (!all.empty()) hook = [this](uint32_t address, uint32_t size, bool write) { access(address, size, write); };
    if (!m_.engine->watchMemory(ranges, hook)) return false;
    watched = all;
    m_.engine->stop();
    return true;
  }

  // An access the engine saw: the first watchpoint it meets of its kind is
  // the stop before the next instruction.
  void access(uint32_t address, uint32_t size, bool write) {
    if (watchHit) return;
    for (const gdb::Watchpoint& w : watched) {
      bool kind = w.kind == gdb::Stop::Access || (w.kind == gdb::Stop::Write) == write;
      uint64_t from = std::max<uint64_t>(address, w.address);
      if (!kind || from >= std::min<uint64_t>(uint64_t(address) + size, uint64_t(w.address) + w.length)) continue;
      watchHit = gdb::Stop{gdb::Stop::Signal, gdb::kSigTrap, w.kind, uint32_t(from)};
      return;
    }
  }

  // EIP written while the program stood before an instruction: the engine
  // leaves that instruction and starts again at the new EIP.
  std::optional<uint32_t> movedTo;
  std::set<gdb::Watchpoint> watched;
  std::optional<gdb::Stop> watchHit;  // a watchpoint met by the instruction that runs

 private:
  Machine& m_;
};

}  // namespace

// One attached gdb: the connection, the server, and where the program is to
// stop next.
struct Debugger {
  Debugger(Machine& m, int fd) : machine(m), fd(fd), target(m), server(fd, target) {}
  ~Debugger() { close(fd); }

  void instruction(uint32_t eip, bool firstOfRun);
  void stop(gdb::Stop why);  // answers gdb until it lets the program go on
  void detach();

  Machine& machine;
  int fd;
  MachineTarget target;
  gdb::Server server;
  bool attached = true;     // false after D, k or a lost connection
  bool started = false;     // the stop before the first instruction is over
  bool stepping = false;    // stop before the next instruction
  // Where the program stood at its last stop: when a run begins there, that
  // is the instruction resumed, not a new one.
  std::optional<uint32_t> stoppedAt;
  // Where gdb moved EIP at the last stop: the next call there is the resumption.
  std::optional<uint32_t> movedTo;
  uint32_t sinceLook = 0;   // instructions since the connection was looked at
  bool heldPastDeadline = false;  // gdb let the program go on after the session's deadline
};

namespace {

constexpr uint32_t kLookInterval = 4096;  // instructions between looks for gdb's interrupt

// A listening socket on 127.0.0.1:port; -1 with the reason.
int listenOnLoopback(int port, int& bound, std::string& why) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("cannot make a socket for gdb: ") + std::strerror(errno);
    return -1;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    why = "cannot listen for gdb on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  bound = ntohs(a.sin_port);
  return fd;
}

// Waits for the connection, until the session's deadline when it has one.
int acceptOne(Machine& m, int listener, std::string& why) {
  for (;;) {
    int wait = -1;
    if (m.s.deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*m.s.deadline -
                                                                        std::chrono::steady_clock::now());
      wait = int(std::max<long long>(0, std::min<long long>(left.count(), 1 << 30)));
    }
    // The window stays drawn and answers meanwhile; closing it ends the wait.
    bool window = windowIsOpen();
    if (window && (wait < 0 || wait > gdb::Server::kIdleInterval)) wait = gdb::Server::kIdleInterval;
    pollfd p{listener, POLLIN, 0};
    int n = poll(&p, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && window) {
      windowPoll(m);
      if (!windowIsOpen()) {
        why = "the window was closed before a debugger connected";
        return -1;
      }
      if (!m.s.deadline || std::chrono::steady_clock::now() < *m.s.deadline) continue;
    }
    if (n == 0) {
      why = "no debugger connected before the timeout";
      return -1;
    }
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EINTR && errno != ECONNABORTED) {
      why = std::string("cannot accept gdb's connection: ") + std::strerror(errno);
      return -1;
    }
  }
}

}  // namespace

int faultSignal(int exception) {
  switch (exception) {
    case 0:   // divide error
    case 16:  // x87 floating-point error
    case 19:  // SIMD floating-point error
      return gdb::kSigFpe;
    case 1:   // debug trap
    case 3:   // INT 3
      return gdb::kSigTrap;
    case 6:   // invalid opcode
    case 7:   // no coprocessor
      return gdb::kSigIll;
    default:  // protection, page and stack faults, bad pointers, the rest
      return gdb::kSigSegv;
  }
}

void Debugger::stop(gdb::Stop why) {
  target.movedTo.reset();
  gdb::Resume next = server.stopped(why);
  movedTo = target.movedTo;
  stoppedAt = machine.engine->reg(Reg::Eip);
  if (machine.s.deadline && std::chrono::steady_clock::now() >= *machine.s.deadline) heldPastDeadline = true;
  switch (next) {
    // The program stands in the hook of the instruction at EIP: returning
    // from it runs that instruction.
    case gdb::Resume::Step:
      stepping = true;
      break;
    case gdb::Resume::Continue:
      stepping = false;
      break;
    case gdb::Resume::Detach:
      detach();
      break;
    case gdb::Resume::Kill:
      detach();
      machine.stopWith(StopKind::Exit, kExitStopped, "the debugger ended the program");
      break;
  }
}

// gdb has gone: the hooks go with it (at the end of the current run), and
// the program runs on as fast as without a debugger.
void Debugger::detach() {
  attached = false;
  machine.engine->traceInstructions(nullptr);
  machine.engine->watchMemory({}, nullptr);
  machine.engine->stop();
}

// The engine stops now and then (for the clock and the timer) and runs again
// from EIP, and it leaves an instruction for a moved EIP: the instruction
// the program was resumed at is then met a second time and runs without a
// stop.
void Debugger::instruction(uint32_t eip, bool firstOfRun) {
  if (!attached) return;
  if (!started) {
    started = true;
    return stop({gdb::Stop::Signal, gdb::kSigTrap});
  }
  if (movedTo) {
    bool resumed = eip == *movedTo;
    movedTo.reset();
    stoppedAt.reset();
    if (resumed) return;
  } else if (stoppedAt) {
    bool resumed = firstOfRun && eip == *stoppedAt;
    if (!firstOfRun || resumed) stoppedAt.reset();
    if (resumed) return;
  }
  if (target.watchHit) {
    gdb::Stop hit = *target.watchHit;
    target.watchHit.reset();
    return stop(hit);
  }
  if (stepping || server.breakpoints().count(eip)) return stop({gdb::Stop::Signal, gdb::kSigTrap});
  if (++sinceLook >= kLookInterval) {
    sinceLook = 0;
    if (server.interruptRequested()) stop({gdb::Stop::Signal, gdb::kSigInt});
  }
}

std::string debuggerAttach(Machine& m, int port) {
  std::string why;
  int bound = 0;
  int listener = listenOnLoopback(port, bound, why);
  if (listener < 0) return why;
  std::fprintf(stderr, "dosvm: waiting for gdb on 127.0.0.1:%d\n", bound);
  std::fflush(stderr);
  int fd = acceptOne(m, listener, why);
  close(listener);  // one debugger: a second connection is refused
  if (fd < 0) return why;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  m.debugger = std::make_shared<Debugger>(m, fd);
  Debugger* d = m.debugger.get();
  // While gdb holds the program its window shows the screen as it is and
  // reads its events; closing it ends the session and the program.
  if (windowIsOpen())
    d->server.setIdle([&m] {
      windowPoll(m);
      return windowIsOpen();
    });
  m.engine->traceInstructions([d](uint32_t eip, bool firstOfRun) { d->instruction(eip, firstOfRun); });
  return "";
}

void debuggerRunEnded(Machine& m) {
  Debugger* d = m.debugger.get();
  if (!d || !d->attached) return;
  int signal = gdb::kSigKill;
  if (m.stop == StopKind::Timeout) {
    // The timeout counts the time the program stood stopped too: gdb and
    // stderr say so.
    if (d->heldPastDeadline) m.stopMessage += " while the debugger held it";
    signal = gdb::kSigAlrm;
    d->server.console("dosvm: " + m.stopMessage + "\n");
  }
  if (m.stop == StopKind::Fault) {
    signal = faultSignal(m.faultException);
    d->stop({gdb::Stop::Signal, signal});  // gdb looks at the machine where it faulted
    if (!d->attached) return;
  }
  if (m.stop == StopKind::Exit) {
    d->stop({gdb::Stop::Exited, m.exitCode & 0xFF});
  } else {
    d->stop({gdb::Stop::Killed, signal});
  }
  d->attached = false;
}

}  // namespace dosvm
