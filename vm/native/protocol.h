// The messages between the native engine (the parent, dosvm itself) and its
// child, which runs the guest's code on the processor. Both sides are in
// this repository, but the child runs beside untrusted code that may have
// taken it over: the parent treats every message as a guest's request.
#pragma once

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

// segmentCount descriptors (Segment below) follow a reply on the socket:
// the entries of the machine's table that changed since the last reply.
struct Reply {
  Action action;
  uint32_t regs[kRegCount];
  uint32_t segmentCount;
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
  int socket = -1, memory = -1;  // the socket to the parent, the guest memory object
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
};

// child.cpp: never returns. Runs in the forked child only.
[[noreturn]] void runChild(const ChildSetup& setup);

}  // namespace dosvm::native
