// The messages between the native engine (the parent, dosvm itself) and its
// child, which runs the guest's code on the processor. Both sides are in
// this repository, but the child runs beside untrusted code that may have
// taken it over: the parent treats every message as a guest's request.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dosvm::native {

// Where the child maps guest memory: guest address a is host address
// kGuestBase + a. Below it and above guest memory nothing of the child is
// mapped up to kGuestBase + 4 GiB, so every guest address outside guest
// memory faults, whether or not the processor wraps the sum at 4 GiB.
constexpr uint64_t kGuestBase = 0x40000000;
constexpr uint64_t kClearEnd = kGuestBase + 0x100000000ull;

// The registers of a message, in the order of the engine's Reg batch.
enum : int { kEax, kEbx, kEcx, kEdx, kEsi, kEdi, kEbp, kEsp, kEip, kEflags, kCs, kDs, kEs, kFs, kGs, kSs, kRegCount };

// Child -> parent.
enum class Event : uint32_t {
  Start = 1,   // set up, waiting for the first registers
  Trap,        // a processor exception or a trapped instruction (signal below)
  Stopped,     // SIGUSR1: the parent asked the guest to stop
  SetupFailed, // the sandbox could not be set up; `code` names the step
};

struct Report {
  Event event;
  uint32_t signal;   // SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGTRAP
  uint32_t code;     // si_code, or the failed step of SetupFailed
  uint32_t trapno, error;
  uint32_t pad;
  uint64_t address;  // si_addr / cr2 (a host address)
  uint32_t regs[kRegCount];
};

// Parent -> child.
enum class Action : uint32_t { Resume = 1, Exit };

// segmentCount descriptors (Segment below) follow a reply in the mailbox:
// the entries of the machine's table that changed since the last reply.
struct Reply {
  Action action;
  uint32_t regs[kRegCount];
  uint32_t segmentCount;
  uint32_t spinCycles;  // how many cycles of the time stamp counter the child spins for a reply
};

// One descriptor of the child's local descriptor table, as the parent asks
// for it: the child adds kGuestBase to the base and keeps everything 32-bit
// at privilege 3.
// An absent one empties the entry. The kernel makes every local descriptor
// privilege 3, code or data, never a gate or a system descriptor.
struct Segment {
  uint32_t index, base, limit;  // limit in bytes or 4 KiB pages
  bool code, writable, pages, expandDown;
  bool present = true;
};
constexpr uint32_t kLocalEntries = 8192;

// The mailbox: the report, the reply and its descriptors travel through
// this block of shared memory, made by the parent before fork and moved by
// the child to kMailboxAt (above kClearEnd; whatever reaches 64-bit code can
// write it wherever it lies). A side publishes its message by storing the
// next number of its sequence after the message, then spins a short while
// for the other's number before it sleeps on the socket; whoever sleeps says
// so first (`asleep`), and the other side rings the socket (one byte) after
// publishing when it reads that. Both the flag and the number are stored
// before the other is read (sequentially consistent), so no wake-up is lost.
// The parent copies a report out once and checks the copy; it never trusts
// a number or a flag of the child's beyond when to look.
struct Mailbox {
  // Written by the child.
  std::atomic<uint32_t> reportSeq;  // number of the last report published
  std::atomic<uint32_t> childAsleep;
  std::atomic<uint32_t> childCpu;   // the processor the child spins on
  uint8_t pad0[52];
  // Written by the parent.
  std::atomic<uint32_t> replySeq;   // number of the last reply published
  std::atomic<uint32_t> parentAsleep;
  std::atomic<uint32_t> parentCpu;
  uint8_t pad1[52];
  Report report;
  uint8_t pad2[32];
  Reply reply;
  Segment segments[kLocalEntries];  // reply.segmentCount of them
};
constexpr uint64_t kMailboxAt = 0x200000000000ull;  // 32 TiB, in the child: free in every usual layout
constexpr size_t kMailboxSize = (sizeof(Mailbox) + 4095) & ~size_t(4095);
// The programs of the tests that write the mailbox rely on this layout.
static_assert(offsetof(Mailbox, reportSeq) == 0 && offsetof(Mailbox, childAsleep) == 4 &&
              offsetof(Mailbox, childCpu) == 8);
static_assert(offsetof(Mailbox, replySeq) == 64 && offsetof(Mailbox, parentAsleep) == 68 &&
              offsetof(Mailbox, parentCpu) == 72);
static_assert(offsetof(Mailbox, report) == 128 && sizeof(Report) == 96);
static_assert(offsetof(Mailbox, reply) == 256 && offsetof(Reply, segmentCount) == 68);
static_assert(std::atomic<uint32_t>::is_always_lock_free);

// How long a side spins for the other's answer before it sleeps, and the
// spin before the parent has measured it (50,000 cycles of the time stamp
// counter: 12 to 50 microseconds).
constexpr uint32_t kSpinMicroseconds = 20;
constexpr uint32_t kFirstSpinCycles = 50000;

// The time stamp counter and the processor that reads it (the kernel keeps
// its number in the low 12 bits of TSC_AUX), or ~0 without RDTSCP.
inline uint64_t timeStamp(bool rdtscp, uint32_t& cpu) {
  uint32_t lo, hi, aux = ~0u;
  if (rdtscp)
    asm volatile("rdtscp" : "=a"(lo), "=d"(hi), "=c"(aux));
  else
    asm volatile("rdtsc" : "=a"(lo), "=d"(hi));
  cpu = aux == ~0u ? aux : aux & 0xFFF;
  return uint64_t(hi) << 32 | lo;
}

// One side's wait for the other's answer, before it sleeps: until
// published() or `budget` cycles, pausing between looks. Only while the
// other side has a processor of its own (each side says where it spins;
// without RDTSCP both say ~0, and neither spins): on the same processor it cannot answer
// while this one spins, and giving the processor away may give it to
// anyone else for a whole time slice, so this one sleeps at once.
template <class Published>
bool spinFor(Published published, std::atomic<uint32_t>& mine, const std::atomic<uint32_t>& theirs, uint64_t budget,
             bool rdtscp) {
  uint32_t cpu;
  uint64_t start = timeStamp(rdtscp, cpu);
  for (;;) {
    if (published()) return true;
    mine.store(cpu, std::memory_order_relaxed);
    if (theirs.load(std::memory_order_relaxed) == cpu || timeStamp(rdtscp, cpu) - start > budget) return published();
    asm volatile("pause");
  }
}

// Pages of guest memory the child maps with less than read and write.
struct PageRule {
  uint32_t address, size;
  bool readable;  // read-only when true, no access at all when false
};

// A device's block of guest memory above memory itself (the frame
// buffer): a shared memory object the child maps at kGuestBase + address,
// readable and writable, never executable.
struct DeviceBlock {
  int memory = -1;
  uint32_t address = 0, size = 0;
};

// The console page, shared by the parent and the child (mapped by the
// parent before fork, above kClearEnd): through it the child serves simple
// text output itself, into the shared screen and the events below, with no
// round trip. The parent offers what may be served before each reply and
// takes the events after each report, before it serves anything else. The
// guest may have written any of it: the parent checks everything it reads.
// Its place is known, as nothing of it is secret: the guest may write it
// anyway once it has taken the child over (the attacks in the tests do);
// should that place be taken, the kernel chooses one.
constexpr uint64_t kConsolePlace = 0x3F0000000000;
constexpr uint32_t kConsoleEvents = 32768;  // a full buffer: the service goes to the parent
constexpr uint32_t kConsoleRules = 16;      // no-access ranges the child knows of
constexpr uint16_t kEventEndLine = 0x100;   // an event: a character (0-255) of the stream, or a line end
enum ConsoleServe : uint32_t { kServeVideo = 1, kServeDos = 2 };  // INT 10h text output, INT 21h AH=02h
struct ConsolePage {
  // The parent's, before each reply.
  uint32_t serve;                       // ConsoleServe bits: what the child may serve until it reports
  uint32_t codeSelector, dataSelector;  // flat, base 0 (the child's form)
  uint32_t stubBase, stubSize;          // the built-in vectors' stubs: served by the parent
  uint32_t ruleCount;                   // pages the child maps with no access, in noAccess
  struct { uint32_t address, size; } noAccess[kConsoleRules];
  uint16_t cursorShape;
  // The cursor: the parent's before the reply, the child's after serving.
  uint8_t row, col, scrolledSinceMove;
  // The child's, since the last report: whether it served anything, the events in order.
  uint32_t served;
  uint32_t count;
  uint16_t events[kConsoleEvents];
};
static_assert(offsetof(ConsolePage, row) == 154 && offsetof(ConsolePage, served) == 160 &&
                  offsetof(ConsolePage, events) == 168,
              "the attacks on the page in the tests write these places");

// What the child is started with (prepared by the parent before fork).
struct ChildSetup {
  int socket = -1, memory = -1;  // the socket to the parent (the doorbell), the guest memory object
  Mailbox* mailbox = nullptr;    // kMailboxSize bytes, shared with the parent
  bool rdtscp = false;           // the processor has RDTSCP
  uint32_t memorySize = 0;
  const DeviceBlock* blocks = nullptr;
  int blockCount = 0;
  const Segment* segments = nullptr;
  int segmentCount = 0;
  const PageRule* rules = nullptr;
  int ruleCount = 0;
  void* signalStack = nullptr;
  uint32_t signalStackSize = 0;
  uint32_t cpuSeconds = 0;  // 0: no limit of its own
  int parentPid = 0;
  ConsolePage* console = nullptr;
};

// Steps of the set-up, reported with SetupFailed.
enum SetupStep : uint32_t {
  kStepHighCode = 1,  // the child's code or stacks lie below kClearEnd
  kStepMemory,
  kStepDescriptors,
  kStepPrivileges,
  kStepLimits,
  kStepFilter,
  kStepSignals,
  kStepMailbox,  // the mailbox cannot be moved to kMailboxAt
};

// child/child.cpp: never returns. Runs in the forked child only.
[[noreturn]] void runChild(const ChildSetup& setup);

}  // namespace dosvm::native
