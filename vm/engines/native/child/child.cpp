// The native engine's child: the only code that runs beside the guest.
//
// It is forked from dosvm, confines itself (guest memory at kGuestBase and
// nothing else below kClearEnd, 32-bit segments in its local descriptor
// table, no descriptors but its socket, no privileges, limits, and a
// seccomp filter that lets it read and write that socket and nothing
// else), then enters the guest through a signal return. From then on it
// only forwards: every signal the guest raises puts the registers in the
// mailbox (protocol.h) and resumes with the registers of the reply; the
// socket only wakes a side that sleeps.
//
// Built without sanitizers or stack protection and calling the kernel
// directly: while a handler runs, FS may hold a guest selector, so nothing
// here may touch thread-local storage (errno, the stack canary).
#include <asm/ldt.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>

#include "child_console.h"
#include "protocol.h"

namespace dosvm::native {

namespace {

long sys(long n, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0) {
  long ret;
  register long r10 asm("r10") = d;
  register long r8 asm("r8") = e;
  register long r9 asm("r9") = f;
  asm volatile("syscall" : "=a"(ret) : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
               : "rcx", "r11", "memory");
  return ret;
}

[[noreturn]] void die(int code) {
  for (;;) sys(SYS_exit_group, code);
}

int socketFd = -1;
bool started = false;  // the first signal (ud2 below) enters the guest
Mailbox* box = nullptr;
uint32_t reportsSent = 0, repliesTaken = 0;
ChildConsole console;  // text output served here (child_console.cpp)

// Publishes a report in the mailbox and rings when the parent sleeps.
bool sendReport(const Report& rep) {
  box->report = rep;
  box->reportSeq.store(++reportsSent);
  if (!box->parentAsleep.load()) return true;
  char bell = 1;
  return sys(SYS_write, socketFd, long(&bell), 1) == 1;
}

uint64_t spinCycles = kFirstSpinCycles;  // kSpinMicroseconds, once the parent has said it
bool rdtscp = false;

// Sleeps on the socket until the reply `want` is published. False when the
// parent has gone.
bool sleepFor(uint32_t want) {
  char bells[64];  // every ring there is at once: none is left to wake a later sleep for nothing
  for (;;) {
    box->childAsleep.store(1);
    if (box->replySeq.load() == want) break;
    if (sys(SYS_read, socketFd, long(bells), sizeof bells) <= 0) return false;
  }
  box->childAsleep.store(0);
  return true;
}

// Waits for the reply to the last report: spins a short while, then sleeps
// on the socket until rung. False when the parent has gone.
bool awaitReply() {
  uint32_t want = repliesTaken + 1;
  auto published = [want] { return box->replySeq.load(std::memory_order_acquire) == want; };
  if (!spinFor(published, box->childCpu, box->parentCpu, spinCycles, rdtscp) && !sleepFor(want)) return false;
  repliesTaken = want;
  return true;
}

[[noreturn]] void setupFailed(uint32_t step) {
  Report rep{};
  rep.event = Event::SetupFailed;
  rep.code = step;
  sendReport(rep);
  die(1);
}

uint16_t readSelector(int which) {
  uint16_t v = 0;
  switch (which) {
    case kDs: asm volatile("mov %%ds, %0" : "=r"(v)); break;
    case kEs: asm volatile("mov %%es, %0" : "=r"(v)); break;
    case kFs: asm volatile("mov %%fs, %0" : "=r"(v)); break;
    default: asm volatile("mov %%gs, %0" : "=r"(v)); break;
  }
  return v;
}

// The parent checked these selectors; a bad one faults here, with the
// signals blocked, and the kernel ends the child.
void loadSelectors(const uint32_t* regs) {
  uint16_t ds = uint16_t(regs[kDs]), es = uint16_t(regs[kEs]), fs = uint16_t(regs[kFs]), gs = uint16_t(regs[kGs]);
  asm volatile("mov %0, %%ds" ::"r"(ds));
  asm volatile("mov %0, %%es" ::"r"(es));
  asm volatile("mov %0, %%fs" ::"r"(fs));
  asm volatile("mov %0, %%gs" ::"r"(gs));
}

bool setDescriptor(const Segment& seg);

// Whether a selector is 32-bit code as the processor has it now: the local
// table's entry may have been rewritten (64-bit code may write it), so the
// parent's copy of the table is not enough. Anything else is reported with
// no code selector, which ends the program.
bool is32BitCode(uint16_t selector) {
  uint32_t rights = 0;
  bool valid = false;
  asm volatile("lar %k2, %k0\n\tsetz %1" : "=r"(rights), "=q"(valid) : "r"(uint32_t(selector)) : "cc");
  constexpr uint32_t kCode = 0x800, kLong = 1u << 21, kDefault32 = 1u << 22;
  return valid && (rights & kCode) && !(rights & kLong) && (rights & kDefault32);
}

constexpr int kGreg[] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_RBP, REG_RSP, REG_RIP, REG_EFL};
constexpr int kUpperGreg[] = {REG_R8, REG_R9, REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
constexpr unsigned long kSigcontextSs = 0x2, kStrictRestoreSs = 0x4;  // uc_flags

// The guest starts with nothing of the child's (or of dosvm's, which the
// child was forked from) in its registers: the x87, SSE and wider vector
// registers as after a reset, and R8-R15 (which only 64-bit code sees)
// cleared at every resume.
void clearHostState(ucontext_t* uc, bool first) {
  for (int r : kUpperGreg) uc->uc_mcontext.gregs[r] = 0;
  if (!first || !uc->uc_mcontext.fpregs) return;
  _libc_fpstate* fp = uc->uc_mcontext.fpregs;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(fp);
  constexpr size_t kSoftwareReserved = 464;  // the kernel's words about the frame follow
  for (size_t i = 0; i < kSoftwareReserved; i++) bytes[i] = 0;  // no call into the C library
  fp->cwd = 0x037F;
  fp->mxcsr = 0x1F80;
  // With an extended frame (its magic in the software-reserved words), the
  // wider registers come back in their reset state when their bits in the
  // header's feature vector are clear.
  constexpr uint32_t kXstateMagic = 0x46505853;  // FP_XSTATE_MAGIC1
  uint32_t magic;
  __builtin_memcpy(&magic, bytes + kSoftwareReserved, 4);
  if (magic == kXstateMagic) {
    uint64_t features = 3;  // x87 and SSE: as written above
    __builtin_memcpy(bytes + 512, &features, 8);
  }
}

// Every signal of the guest: text output the console page offers is
// served here; anything else is reported, and the guest resumes with the
// registers of the reply.
void onSignal(int sig, siginfo_t* info, void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
  greg_t* g = uc->uc_mcontext.gregs;
  if (started && sig == SIGSEGV && serveConsole(console, g)) {
    uc->uc_flags |= kSigcontextSs | kStrictRestoreSs;
    return;
  }
  Report rep{};
  rep.event = !started ? Event::Start : sig == SIGUSR1 ? Event::Stopped : Event::Trap;
  rep.signal = uint32_t(sig);
  rep.code = uint32_t(info->si_code);
  rep.trapno = uint32_t(g[REG_TRAPNO]);
  rep.error = uint32_t(g[REG_ERR]);
  rep.address = reinterpret_cast<uint64_t>(info->si_addr);
  for (int i = 0; i < 10; i++) rep.regs[i] = uint32_t(g[kGreg[i]]);
  uint64_t csgsfs = uint64_t(g[REG_CSGSFS]);
  rep.regs[kCs] = is32BitCode(uint16_t(csgsfs)) ? uint32_t(csgsfs & 0xFFFF) : 0;
  rep.regs[kSs] = uint32_t(csgsfs >> 48);
  for (int r = kDs; r <= kGs; r++) rep.regs[r] = readSelector(r);
  if (!sendReport(rep) || !awaitReply()) die(0);
  Reply reply = box->reply;
  if (reply.action != Action::Resume || reply.segmentCount > kLocalEntries) die(0);
  if (reply.spinCycles) spinCycles = reply.spinCycles;
  for (uint32_t i = 0; i < reply.segmentCount; i++) {
    Segment seg = box->segments[i];
    if (!setDescriptor(seg)) die(0);
  }
  for (int i = 0; i < 10; i++) g[kGreg[i]] = greg_t(reply.regs[i]);
  g[REG_CSGSFS] = greg_t((reply.regs[kCs] & 0xFFFF) | uint64_t(reply.regs[kSs] & 0xFFFF) << 48);
  clearHostState(uc, !started);
  uc->uc_flags |= kSigcontextSs | kStrictRestoreSs;
  uc->uc_sigmask = sigset_t{};
  loadSelectors(reply.regs);
  started = true;
}

// The handlers' entry: the guest may have set EFLAGS.AC, which the kernel
// leaves set in a handler, and the handler's code (the compiler's as much
// as ours) may load a misaligned word: with the flag set that raises
// SIGBUS while every signal is blocked, and the kernel ends the child. So
// the flag is cleared before anything else runs; the guest's own flags
// (in the frame) are untouched.
extern "C" __attribute__((used)) void dosvm_native_on_signal(int sig, siginfo_t* info, void* context) {
  onSignal(sig, info, context);
}
extern "C" void dosvm_native_entry(int, siginfo_t*, void*);
asm(".text\n.type dosvm_native_entry,@function\ndosvm_native_entry:\n"
    "  pushfq\n  andl $0xFFFBFFFF, (%rsp)\n  popfq\n  jmp dosvm_native_on_signal\n");

extern "C" void dosvm_native_restorer();
asm(".text\n.type dosvm_native_restorer,@function\ndosvm_native_restorer:\n"
    "  mov $15, %rax\n  syscall\n  hlt\n");

struct KernelSigaction {
  void (*handler)(int, siginfo_t*, void*);
  unsigned long flags;
  void (*restorer)();
  uint64_t mask;
};

bool installHandlers(const ChildSetup& s) {
  stack_t st{};
  st.ss_sp = s.signalStack, st.ss_size = s.signalStackSize;
  if (sys(SYS_sigaltstack, long(&st), 0) != 0) return false;
  const int signals[] = {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGTRAP, SIGUSR1};
  uint64_t mask = 0;
  for (int sig : signals) mask |= 1ull << (sig - 1);
  for (int sig : signals) {
    KernelSigaction sa{dosvm_native_entry, SA_SIGINFO | SA_ONSTACK | 0x04000000 /* SA_RESTORER */,
                       dosvm_native_restorer, mask};
    if (sys(SYS_rt_sigaction, sig, long(&sa), 0, 8) != 0) return false;
  }
  uint64_t none = 0;
  return sys(SYS_rt_sigprocmask, SIG_SETMASK, long(&none), 0, 8) == 0;
}

// Guest memory and the device blocks at kGuestBase, and nothing else of the
// child below kClearEnd.
bool mapMemory(const ChildSetup& s) {
  if (sys(SYS_munmap, 0, long(kClearEnd)) != 0) return false;
  long at = sys(SYS_mmap, long(kGuestBase), long(s.memorySize), PROT_READ | PROT_WRITE | PROT_EXEC, MAP_SHARED | MAP_FIXED,
                s.memory, 0);
  if (at != long(kGuestBase)) return false;
  for (int i = 0; i < s.blockCount; i++) {
    const DeviceBlock& b = s.blocks[i];
    long where = long(uint32_t(kGuestBase + b.address));  // the processor's sum wraps at 4 GiB
    if (sys(SYS_mmap, where, long(b.size), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, b.memory, 0) != where)
      return false;
  }
  for (int i = 0; i < s.ruleCount; i++) {
    const PageRule& r = s.rules[i];
    if (sys(SYS_mprotect, long(kGuestBase + r.address), long(r.size), r.readable ? PROT_READ | PROT_EXEC : PROT_NONE) != 0)
      return false;
  }
  return true;
}

// One entry of the local table as the parent asks for it.
bool setDescriptor(const Segment& seg) {
  if (seg.index == 0 || seg.index >= kLocalEntries) return false;
  user_desc d{};
  d.entry_number = seg.index;
  if (!seg.present) {
    d.read_exec_only = 1, d.seg_not_present = 1;  // the empty entry
  } else {
    d.base_addr = uint32_t(kGuestBase + seg.base);  // wraps at 4 GiB, as the processor's sum does
    d.limit = seg.limit;
    d.seg_32bit = 1;
    d.contents = seg.code ? 2 : seg.expandDown ? 1 : 0;
    d.read_exec_only = seg.code ? 0 : !seg.writable;
    d.limit_in_pages = seg.pages;
    d.useable = 1;
  }
  return sys(SYS_modify_ldt, 0x11, long(&d), sizeof d) == 0;
}

bool setDescriptors(const ChildSetup& s) {
  for (int i = 0; i < s.segmentCount; i++)
    if (!setDescriptor(s.segments[i])) return false;
  return true;
}

// The child holds no identity worth having: started by root it becomes
// the unprivileged user and group 65534 (where a user namespace has no such
// user, it stays root of the namespace), and in either case gives up every
// capability, so the seccomp filter is not its only bound. It may not be
// traced or dumped by other processes of that user.
bool dropIdentity() {
  constexpr long kNobody = 65534;
  if (sys(SYS_geteuid) == 0 || sys(SYS_getuid) == 0) {
    if (sys(SYS_setgroups, 0, 0) == 0 && sys(SYS_setresgid, kNobody, kNobody, kNobody) == 0)
      sys(SYS_setresuid, kNobody, kNobody, kNobody);
  }
  struct {
    uint32_t version;
    int pid;
  } header{0x20080522 /* _LINUX_CAPABILITY_VERSION_3 */, 0};
  struct {
    uint32_t effective, permitted, inheritable;
  } none[2] = {};
  if (sys(SYS_capset, long(&header), long(none)) != 0) return false;
  if (sys(SYS_prctl, PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0) return false;
  return sys(SYS_prctl, PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

bool dropPrivileges(const ChildSetup& s) {
  if (!dropIdentity()) return false;
  if (sys(SYS_prctl, PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  if (sys(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) return false;
  return sys(SYS_getppid) == s.parentPid;  // the parent may have died before
}

bool setLimits(const ChildSetup& s) {
  auto limit = [](int which, uint64_t value) {
    rlimit rl{value, value};
    return sys(SYS_setrlimit, which, long(&rl)) == 0;
  };
  bool ok = limit(RLIMIT_NOFILE, 0) && limit(RLIMIT_NPROC, 0) && limit(RLIMIT_FSIZE, 0) && limit(RLIMIT_CORE, 0) &&
            limit(RLIMIT_MEMLOCK, 0);
  if (ok && s.cpuSeconds) ok = limit(RLIMIT_CPU, s.cpuSeconds);
  return ok && limit(RLIMIT_AS, 0);  // no new mappings; what is mapped stays
}

// read and write on the socket, signal return, exit, and writing an entry
// of the local table (modify_ldt 0x11: privilege 3 code or data only, with
// a 32-bit base, so within the first 4 GiB where nothing but guest memory
// is mapped); the process is killed on anything else, and on any system
// call of the 32-bit or x32 kinds.
bool installFilter(int fd) {
  constexpr uint32_t kAllow = SECCOMP_RET_ALLOW, kKill = SECCOMP_RET_KILL_PROCESS;
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, kKill),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigreturn, 14, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 13, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit, 12, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_modify_ldt, 6, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_read, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 8),
      // the descriptor: the socket's number, with nothing in the high half
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(fd), 0, 6),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0]) + 4),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 5, 4),
      // modify_ldt: only 0x11, writing one entry
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0x11, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0]) + 4),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, kKill),
      BPF_STMT(BPF_RET | BPF_K, kAllow),
  };
  // The x32 system calls have the same architecture and numbers above
  // 0x40000000: none of the numbers above matches one of them.
  sock_fprog prog{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return sys(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_FILTER, long(&prog), 0, 0) == 0;
}

bool above(const void* p) { return reinterpret_cast<uint64_t>(p) >= kClearEnd; }

}  // namespace

// The mailbox moves to its place, where nothing of the child may lie (a
// mapping there first claims it, or fails); failing that, it reports from
// where it is.
bool moveMailbox(const ChildSetup& s) {
  box = s.mailbox;
  long claim = sys(SYS_mmap, long(kMailboxAt), long(kMailboxSize), PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (claim != long(kMailboxAt)) return false;
  long at = sys(SYS_mremap, long(s.mailbox), long(kMailboxSize), long(kMailboxSize), MREMAP_MAYMOVE | MREMAP_FIXED,
                long(kMailboxAt));
  if (at != long(kMailboxAt)) return false;
  box = reinterpret_cast<Mailbox*>(kMailboxAt);
  return true;
}

void runChild(const ChildSetup& s) {
  socketFd = s.socket, rdtscp = s.rdtscp;
  if (!moveMailbox(s)) setupFailed(kStepMailbox);
  int local = 0;
  if (!above(reinterpret_cast<const void*>(&runChild)) || !above(&local) || !above(&socketFd) || !above(&s) ||
      !above(s.segments) || !above(s.rules) || (s.blockCount && !above(s.blocks)) || !above(s.signalStack) ||
      !above(s.console) || !above(reinterpret_cast<const void*>(&serveConsole)))
    setupFailed(kStepHighCode);
  console.page = s.console;
  console.guest = reinterpret_cast<uint8_t*>(kGuestBase);
  console.memorySize = s.memorySize;
  if (!mapMemory(s)) setupFailed(kStepMemory);
  // Every descriptor but the socket closes (the memory object with them).
  if (s.socket > 0 && sys(SYS_close_range, 0, s.socket - 1, 0) != 0) setupFailed(kStepPrivileges);
  if (sys(SYS_close_range, s.socket + 1, ~0u, 0) != 0) setupFailed(kStepPrivileges);
  if (!setDescriptors(s)) setupFailed(kStepDescriptors);
  if (!dropPrivileges(s)) setupFailed(kStepPrivileges);
  if (!installHandlers(s)) setupFailed(kStepSignals);
  if (!setLimits(s)) setupFailed(kStepLimits);
  if (!installFilter(s.socket)) setupFailed(kStepFilter);
  asm volatile("ud2");  // the first signal: the handler enters the guest
  die(1);
}

}  // namespace dosvm::native
