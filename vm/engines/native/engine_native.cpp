// The native engine, parent side: the guest's code runs on the processor in
// a confined child process (child/child.cpp) that shares guest memory
// with dosvm. Each trap of the guest arrives here as a Report in the mailbox
// (protocol.h); the machine's services run here, on the shared memory, and
// the child resumes with the registers of the Reply.
//
// Between two runs the child waits in its signal handler for the reply;
// the registers are kept here meanwhile. The machine's descriptor table is
// the child's local table (index << 3 with kSelectorBits: local, privilege 3),
// copied when the child starts. The interrupt flag is the machine's alone
// (CLI and STI trap): it is kept here too.
#include <cpuid.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "protocol.h"
#include "text_screen.h"
#include "traps.h"

namespace dosvm {

namespace native {
namespace {

constexpr uint32_t kFlagTf = 0x100, kFlagIf = 0x200, kFlagDf = 0x400, kFlagAc = 0x40000;
constexpr uint32_t kStringIoSteps = 65536;  // at most a trap; a longer REP traps again
constexpr uint32_t kSignalStackSize = 64 * 1024;
constexpr auto kStartWait = std::chrono::seconds(10);
constexpr auto kStopWait = std::chrono::seconds(2);  // a child that does not stop by then is killed

const char* stepName(uint32_t step) {
  switch (step) {
    case kStepHighCode: return "dosvm's own code or stacks lie below 5 GiB";
    case kStepMemory: return "guest memory cannot be mapped at its place";
    case kStepDescriptors: return "the kernel refuses 32-bit code segments (modify_ldt)";
    case kStepPrivileges: return "the child's descriptors and privileges cannot be dropped";
    case kStepLimits: return "the child's limits cannot be set";
    case kStepFilter: return "the system call filter (seccomp) cannot be installed";
    case kStepSignals: return "the child's signal handlers cannot be installed";
    case kStepMailbox: return "the child's mailbox cannot be moved to its place";
    default: return "unknown step";
  }
}

class NativeEngine final : public Engine {
 public:
  NativeEngine(EngineClient& client, const EngineConfig& config) : client_(client), config_(config) {}

  ~NativeEngine() override {
    endChild();
    for (const Block& b : blocks_) close(b.fd);
    if (signalStack_) munmap(signalStack_, kSignalStackSize);
    if (box_) munmap(box_, kMailboxSize);
    if (console_) munmap(console_, sizeof(ConsolePage));
  }

  // Each block is a shared memory object of its own, mapped by the child.
  uint8_t* allocateGuestMemory(uint32_t size) override {
    int fd = memfd_create("dosvm-guest", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) {
      if (fd >= 0) close(fd);
      throw std::runtime_error("cannot create " + std::to_string(size >> 20) + " MiB of shared guest memory");
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, fd, 0);
    if (p == MAP_FAILED) {
      close(fd);
      throw std::runtime_error("cannot map the shared guest memory");
    }
    blocks_.push_back({static_cast<uint8_t*>(p), size, fd});
    return blocks_.back().host;
  }

  // Guest memory is the whole block mapped at 0 (executable); the blocks of
  // devices lie above it, within 4 GiB, and hold no code (start() checks).
  void map(uint32_t address, uint32_t size, uint8_t* host, bool executable) override {
    Block* b = blockOf(host);
    if (!b || size != b->size || (address & 0xFFF) || b->mapped)
      throw std::logic_error("the native engine maps each block it gave once, whole, at a page");
    if ((address == 0) != executable) throw std::logic_error("the native engine runs code from guest memory only");
    b->address = address, b->mapped = true;
    if (address == 0) memory_ = host, size_ = size, memfd_ = b->fd;
  }

  void start(const CpuStart& cpu) override {
    if (!memory_) throw std::logic_error("the native engine starts without guest memory");
    cpu_ = cpu;
    std::vector<Segment> segments = segmentsOf(cpu);
    table_.assign(uint64_t(cpu.tableBase) + cpu.tableLimit + 1 <= size_ ? cpu.tableLimit + 1 : 0, 0);
    if (const uint8_t* t = tableNow()) std::memcpy(table_.data(), t, table_.size());
    std::vector<PageRule> rules = pageRulesOf(cpu);
    void* stack = mmap(nullptr, kSignalStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (stack == MAP_FAILED) throw std::runtime_error("cannot map the native engine's signal stack");
    signalStack_ = stack;
    // Zero-filled: every number and flag starts at 0, no reply is published.
    void* box = mmap(nullptr, kMailboxSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (box == MAP_FAILED) throw std::runtime_error("cannot map the native engine's mailbox");
    box_ = static_cast<Mailbox*>(box);
    void* page = mmap(reinterpret_cast<void*>(kConsolePlace), sizeof(ConsolePage), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (page == MAP_FAILED)
      page = mmap(nullptr, sizeof(ConsolePage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) throw std::runtime_error("cannot map the native engine's console page");
    console_ = static_cast<ConsolePage*>(page);
    noAccess_.clear();
    readOnly_ = rules;  // every rule takes the write away
    for (const PageRule& rule : rules)
      if (!rule.readable) noAccess_.push_back(rule);
    devices_ = deviceBlocks();
    // The child's start may fail for want of processes or descriptors:
    // another engine can still run the program.
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      throw EngineUnavailable(std::string("the native engine cannot start: no socket (") + std::strerror(errno) + ")");
    ChildSetup setup;
    setup.socket = pair[1], setup.memory = memfd_, setup.memorySize = size_;
    setup.mailbox = box_;
    setup.blocks = devices_.data(), setup.blockCount = int(devices_.size());
    setup.segments = segments.data(), setup.segmentCount = int(segments.size());
    setup.rules = rules.data(), setup.ruleCount = int(rules.size());
    setup.signalStack = stack, setup.signalStackSize = kSignalStackSize;
    setup.cpuSeconds = config_.cpuSeconds;
    setup.parentPid = int(getpid());
    setup.console = console_;
    setup.rdtscp = rdtscp_;
    auto forked = std::chrono::steady_clock::now();
    uint32_t where;
    uint64_t forkedCycles = timeStamp(rdtscp_, where);
    // Until the child says where it runs, it is where it was forked: no
    // side spins for the other on the same processor.
    box_->parentCpu.store(where), box_->childCpu.store(where);
    pid_t pid = fork();
    if (pid < 0) {
      std::string why = std::strerror(errno);
      close(pair[0]), close(pair[1]);
      throw EngineUnavailable("the native engine cannot start: no child process (" + why + ")");
    }
    if (pid == 0) runChild(setup);
    child_ = pid, sock_ = pair[0];
    close(pair[1]);
    Report rep;
    if (!receive(rep, kStartWait)) throw EngineUnavailable("the native engine cannot start: its child did not start");
    spinCycles_ = spinCyclesSince(forked, forkedCycles);
    if (rep.event == Event::SetupFailed)
      throw EngineUnavailable(std::string("the native engine cannot run here: ") + stepName(rep.code));
    if (rep.event != Event::Start) throw std::runtime_error("the native engine's child started wrongly");
    std::memset(regs_, 0, sizeof regs_);
    writeReg(Reg::Cs, cpu.codeSelector);
    for (Reg r : {Reg::Ss, Reg::Ds, Reg::Es, Reg::Fs, Reg::Gs}) writeReg(r, cpu.dataSelector);
    writeReg(Reg::Esp, cpu.esp);
    writeReg(Reg::Eflags, cpu.eflags);
  }

  RunResult run(uint64_t) override {
    stopAsked_.store(false);
    stopSent_.store(false);
    runner_.store(std::this_thread::get_id());
    RunResult res = serve();
    runner_.store(std::thread::id());
    return res;
  }

  void stop() override {
    stopAsked_.store(true);
    if (std::this_thread::get_id() == runner_.load() || runner_.load() == std::thread::id() || child_ <= 0) return;
    if (!stopSent_.exchange(true)) kill(child_, SIGUSR1);
  }

  // stop() from another thread is always honoured (by SIGUSR1), exactly.
  void watchStops() override {}
  void abandon() override { stop(); }
  uint64_t executed() const override { return 0; }
  uint64_t takeExecuted() override { return 0; }

  void readRegs(uint32_t (&values)[kRegBatch]) override {
    for (int i = 0; i < kRegBatch; i++) values[i] = reg(Reg(i));
  }

  uint32_t reg(Reg id) override {
    if (id == Reg::Cr2) return cr2_;
    uint32_t v = regs_[int(id)];
    if (id == Reg::Eflags) return (v & ~kFlagIf) | (virtualIf_ ? kFlagIf : 0);
    return v;
  }

  void writeReg(Reg id, uint32_t value) override {
    if (id == Reg::Cr2) {
      cr2_ = value;
      return;
    }
    if (id == Reg::Eflags) {
      // The machine clears the flag when it enters a handler through a
      // frame it wrote: the handler's IRETD, which the processor runs
      // itself, sets it again, seen here once ESP is back above the frame.
      if (virtualIf_ && !(value & kFlagIf)) frameEsp_ = regs_[kEsp], inFrame_ = true;
      virtualIf_ = value & kFlagIf, value |= kFlagIf;
    }
    if (id >= Reg::Cs) value &= 0xFFFF;
    regs_[int(id)] = value;
  }

  // The processor gives no hook per instruction (--gdb runs on Unicorn).
  void traceInstructions(InstructionHook) override {
    throw std::logic_error("the native engine cannot trace instructions");
  }
  void invalidate(uint32_t, uint32_t) override {}  // the processor sees the memory itself

 private:
  // A block of allocateGuestMemory: guest memory itself once mapped at 0.
  struct Block {
    uint8_t* host;
    uint32_t size;
    int fd;
    uint32_t address = 0;
    bool mapped = false;
  };

  Block* blockOf(const uint8_t* host) {
    for (Block& b : blocks_)
      if (b.host == host) return &b;
    return nullptr;
  }

  // The mapped blocks of devices, each above guest memory, within 4 GiB
  // and apart from the others. The child's segments add kGuestBase and wrap
  // at 4 GiB, so a block lies at host address (kGuestBase + address) mod
  // 4 GiB: it may not reach across that wrap.
  std::vector<DeviceBlock> deviceBlocks() const {
    std::vector<DeviceBlock> out;
    for (const Block& b : blocks_) {
      if (!b.mapped || b.host == memory_) continue;
      uint64_t end = uint64_t(b.address) + b.size;
      uint64_t hostEnd = uint64_t(uint32_t(kGuestBase + b.address)) + b.size;
      bool apart = b.address >= size_ && end <= (1ull << 32) && hostEnd <= (1ull << 32);
      for (const DeviceBlock& o : out) apart = apart && (end <= o.address || b.address >= uint64_t(o.address) + o.size);
      if (!apart) throw std::logic_error("a device block of the native engine overlaps memory or another block");
      out.push_back({b.fd, b.address, b.size});
    }
    return out;
  }

  // The descriptors of the machine's table, each as a local descriptor.
  std::vector<Segment> segmentsOf(const CpuStart& cpu) const {
    std::vector<Segment> out;
    for (uint32_t i = 1; i * 8 + 7 <= cpu.tableLimit; i++) {
      uint32_t at = cpu.tableBase + i * 8;
      if (at + 8 > size_) break;
      Segment s = decode(i, memory_ + at);
      if (s.present) out.push_back(s);
    }
    return out;
  }

  // The base of a descriptor from its two words.
  static uint32_t baseField(uint32_t low, uint32_t high) {
    return (low >> 16) | ((high & 0xFF) << 16) | (high & 0xFF000000);
  }

  // One descriptor of the machine's table; absent when it is, or when it
  // is a system descriptor.
  static Segment decode(uint32_t index, const uint8_t* at) {
    uint32_t low, high;
    std::memcpy(&low, at, 4);
    std::memcpy(&high, at + 4, 4);
    Segment s{};
    s.index = index;
    s.present = (high & 0x8000) && (high & 0x1000);
    if (!s.present) return s;
    s.base = baseField(low, high);
    s.limit = (low & 0xFFFF) | (high & 0xF0000);
    s.code = high & 0x800, s.writable = high & 0x200, s.expandDown = !s.code && (high & 0x400);
    s.pages = high & 0x800000;
    return s;
  }

  // A descriptor the program set up through DPMI after the start, as the
  // child may have it: within guest memory or the device block its base
  // lies in (its limit cut at the end of that), else absent; never
  // expand-down (that reaches to 4 GiB).
  Segment programSegment(uint32_t index, const uint8_t* at) const {
    Segment s = decode(index, at);
    if (!s.present) return s;
    uint64_t last = s.pages ? (uint64_t(s.limit) << 12 | 0xFFF) : s.limit;
    uint64_t end = endOfBlockAt(s.base);
    if (s.expandDown || !end) {
      s.present = false;
      return s;
    }
    uint64_t room = end - s.base - 1;  // the last offset inside the block
    if (last > room) {
      if (room >= 0xFFFFF) s.pages = true, s.limit = uint32_t(((room + 1) >> 12) - 1);
      else s.pages = false, s.limit = uint32_t(room);
    }
    return s;
  }

  // The end of guest memory or of the device block that holds `address`;
  // 0 when none does.
  uint64_t endOfBlockAt(uint32_t address) const {
    if (address < size_) return size_;
    for (const DeviceBlock& b : devices_)
      if (address >= b.address && address - b.address < b.size) return uint64_t(b.address) + b.size;
    return 0;
  }

  // The entries of the machine's table that changed since the child last
  // had them (its services write the table; the program cannot).
  std::vector<Segment> changedSegments() {
    std::vector<Segment> out;
    const uint8_t* now = tableNow();
    if (!now || std::memcmp(now, table_.data(), table_.size()) == 0) return out;
    for (uint32_t i = 1; i < table_.size() / 8 && i < kLocalEntries; i++)
      if (std::memcmp(now + i * 8, table_.data() + i * 8, 8) != 0) out.push_back(programSegment(i, now + i * 8));
    table_.assign(now, now + table_.size());
    return out;
  }

  // A data segment register that holds an entry now empty, with any
  // requested privilege, is cleared (the child reloads them all on return,
  // and an empty entry cannot be loaded).
  void dropEmptied(const std::vector<Segment>& changed) {
    for (const Segment& seg : changed)
      for (int r = kDs; r <= kGs; r++)
        if (!seg.present && (regs_[r] & 4) && (regs_[r] >> 3) == seg.index) regs_[r] = 0;
  }

  // The machine's table in guest memory, table_.size() bytes; null when it
  // does not lie inside memory.
  const uint8_t* tableNow() const {
    uint64_t bytes = uint64_t(cpu_.tableLimit) + 1;
    if (uint64_t(cpu_.tableBase) + bytes > size_) return nullptr;
    return memory_ + cpu_.tableBase;
  }

  // The machine's page tables say which pages the guest may not write or
  // not touch at all: the child maps them so.
  std::vector<PageRule> pageRulesOf(const CpuStart& cpu) const {
    std::vector<PageRule> out;
    auto add = [&](uint32_t address, uint32_t size, uint32_t entry) {
      if ((entry & 3) == 3) return;
      bool readable = entry & 1;
      if (!out.empty() && out.back().readable == readable && out.back().address + out.back().size == address)
        out.back().size += size;
      else
        out.push_back({address, size, readable});
    };
    for (uint32_t d = 0; d < 1024 && (uint64_t(d) << 22) < size_; d++) {
      uint32_t pde = read32(cpu.pageDirectory + d * 4);
      if (!(pde & 1) || (pde & 0x80)) {
        add(d << 22, 1u << 22, pde);
        continue;
      }
      for (uint32_t t = 0; t < 1024; t++) add((d << 22) | (t << 12), 0x1000, read32((pde & ~0xFFFu) + t * 4) & (pde | ~3u));
    }
    return out;
  }

  uint32_t read32(uint32_t address) const {
    uint32_t v = 0;
    if (address <= size_ - 4) std::memcpy(&v, memory_ + address, 4);
    return v;
  }

  // The base of a selector in the machine's table (0 when unknown).
  uint32_t baseOf(uint32_t selector) const {
    uint32_t index = selector & 0xFFF8;
    if (!index || index + 7 > cpu_.tableLimit) return 0;
    return baseField(read32(cpu_.tableBase + index), read32(cpu_.tableBase + index + 4));
  }

  // Serves the child's reports until the run ends.
  RunResult serve() {
    RunResult res;
    for (;;) {
      if (child_ <= 0) return failed("the native engine's child has ended");
      Reply reply{};
      reply.action = Action::Resume;
      std::vector<Segment> changed = changedSegments();
      dropEmptied(changed);
      std::memcpy(reply.regs, regs_, sizeof regs_);
      reply.segmentCount = uint32_t(changed.size());
      reply.spinCycles = spinCycles_;
      offerConsole();
      Report rep;
      bool reported = sendReply(reply, changed) && receive(rep, std::chrono::hours(24 * 365));
      takeConsole();  // also from a child that has ended: nothing it printed is lost
      if (!reported) return childEnded();
      if (!acceptRegisters(rep)) {
        res.end = RunEnd::Forbidden, res.detail = "left the 32-bit mode of the native engine";
        endChild();
        return res;
      }
      if (rep.event == Event::Stopped) return res;
      if (rep.event != Event::Trap) {
        res.end = RunEnd::Forbidden, res.detail = "made the native engine's child send a report out of turn";
        endChild();
        return res;
      }
      if (trap(rep, res) || stopAsked_.load()) return res;
    }
  }

  // Before a reply: what the child may serve of the console until it
  // reports again, and the state it needs (the machine's).
  void offerConsole() {
    ConsoleState c = client_.consoleState();
    ConsolePage& p = *console_;
    bool rulesFit = noAccess_.size() <= kConsoleRules;
    p.serve = rulesFit ? (c.video ? uint32_t(kServeVideo) : 0u) | (c.dos ? uint32_t(kServeDos) : 0u) : 0u;
    p.codeSelector = c.codeSelector, p.dataSelector = c.dataSelector;
    p.stubBase = c.stubBase, p.stubSize = c.stubSize;
    p.ruleCount = rulesFit ? uint32_t(noAccess_.size()) : 0;
    for (uint32_t i = 0; i < p.ruleCount; i++) p.noAccess[i] = {noAccess_[i].address, noAccess_[i].size};
    p.cursorShape = c.cursorShape;
    p.row = c.row, p.col = c.col, p.scrolledSinceMove = c.scrolledSinceMove;
    p.served = 0, p.count = 0;
  }

  // After a report: what the child served itself since the reply, to the
  // machine. The page is the guest's to write, and it may still be
  // writing: each field is read once, copied, and checked.
  void takeConsole() {
    static_assert(kEventEndLine == kConsoleEndLine, "the events are the machine's");
    volatile ConsolePage& p = *console_;
    if (!p.served) return;
    uint32_t count = p.count;
    uint8_t row = p.row, col = p.col;
    bool scrolled = p.scrolledSinceMove != 0;
    count = std::min(count, kConsoleEvents);
    events_.clear();
    for (uint32_t i = 0; i < count; i++) {
      uint16_t event = p.events[i];
      if (event <= kConsoleEndLine) events_.push_back(event);  // anything else is no event
    }
    p.served = 0;
    p.count = 0;
    row = uint8_t(std::min<int>(row, text::kRows - 1)), col = uint8_t(std::min<int>(col, text::kCols - 1));
    client_.onConsoleOutput(events_.data(), events_.size(), row, col, scrolled);
  }

  // The registers of a report, when they are the guest's (32-bit code of
  // the local table); any other code segment means the guest left it.
  bool acceptRegisters(const Report& rep) {
    uint32_t cs = rep.regs[kCs] & 0xFFFF;
    if ((cs & 7) != 7 || !codeSelector(cs)) return false;
    for (int i = 0; i < kRegCount; i++) regs_[i] = i >= kCs ? rep.regs[i] & 0xFFFF : rep.regs[i];
    if (inFrame_ && regs_[kEsp] > frameEsp_) virtualIf_ = true, inFrame_ = false;
    return true;
  }

  bool codeSelector(uint32_t selector) const {
    uint32_t index = selector & 0xFFF8;
    if (!index || index + 7 > cpu_.tableLimit) return false;
    uint32_t high = read32(cpu_.tableBase + index + 4);
    return (high & 0x9800) == 0x9800;
  }

  // One trap; answers whether the run ends with it (res says how). The
  // signal and the processor's trap number say what it was: an INT n the
  // program may use at privilege 3 (INT 3, INT 4) is told from INT3 and
  // INTO by the instruction that ends at EIP.
  bool trap(const Report& rep, RunResult& res) {
    switch (rep.signal) {
      case SIGSEGV:
        if (rep.trapno == 14) {
          cr2_ = programAddress(rep.address);
          client_.onException(14);
          return false;
        }
        if (rep.trapno == 13) return privileged(res);
        if (rep.trapno == 4) return trapOrInt(4, 0xCE);
        client_.onException(rep.trapno < 32 ? rep.trapno : 13);
        return false;
      case SIGILL: res.end = RunEnd::InvalidOpcode; return true;
      case SIGFPE: client_.onException(rep.trapno == 16 || rep.trapno == 19 ? rep.trapno : 0); return false;
      case SIGTRAP:
        if (rep.trapno == 1 && stepForAc_) {
          stepForAc_ = false;
          regs_[kEflags] = (regs_[kEflags] & ~kFlagTf) | kFlagAc;
          return false;
        }
        if (rep.trapno == 3) return trapOrInt(3, 0xCC);
        client_.onException(1);
        return false;
      case SIGBUS:
        // Alignment checks: the machine runs at privilege 0, where the flag
        // AC checks nothing. The processor here checks it at privilege 3:
        // the misaligned access runs again, alone, with the flag cleared,
        // and the single step after it sets the flag again.
        if (rep.trapno == 17) {
          regs_[kEflags] = (regs_[kEflags] & ~kFlagAc) | kFlagTf;
          stepForAc_ = true;
          return false;
        }
        // The kernel gives stack faults (a limit of SS) and segments not
        // present as SIGBUS too, with no address of the program's.
        if (rep.trapno == 11 || rep.trapno == 12) {
          client_.onException(rep.trapno);
          return false;
        }
        res.end = RunEnd::BadAccess, res.address = uint32_t(rep.address - kGuestBase);
        return true;
      default:
        res = failed("the native engine's child reported signal " + std::to_string(rep.signal));
        return true;
    }
  }

  // The address a page fault at host address `host` was to the program.
  // The guest's segments lie at kGuestBase; a host address below it is
  // guest address 3 GiB and more, unless the program loaded one of the
  // host's own selectors (base 0, in the global table): through that it
  // used the host address itself.
  uint32_t programAddress(uint64_t host) const {
    bool hostSelector = false;
    for (int r : {kDs, kEs, kFs, kGs, kSs}) hostSelector = hostSelector || (regs_[r] > 3 && !(regs_[r] & 4));
    if (host < kGuestBase && hostSelector) return uint32_t(host);
    return uint32_t(host - kGuestBase);
  }

  // A trap with EIP after the instruction that raised it: the one-byte
  // form (INT3 CCh, INTO CEh) is the exception, INT n (CDh n) the program's
  // interrupt.
  bool trapOrInt(uint32_t vector, uint8_t oneByte) {
    uint32_t linear = baseOf(regs_[kCs]) + regs_[kEip] - 1;
    bool single = linear < size_ && memory_[linear] == oneByte;
    if (single) client_.onException(vector);
    else client_.onInterrupt(vector);
    return false;
  }

  // A general protection fault: an instruction the machine serves, or a
  // fault of the program's.
  bool privileged(RunResult& res) {
    uint32_t linear = baseOf(regs_[kCs]) + regs_[kEip];
    uint32_t available = linear < size_ ? std::min<uint32_t>(16, size_ - linear) : 0;
    traps::Trap t = traps::decodeTrap(available ? memory_ + linear : nullptr, available, regs_[kEdx]);
    switch (traps::serveTrap(t, *this, client_)) {
      case traps::Served::Done: return false;
      case traps::Served::Cli: virtualIf_ = false, inFrame_ = false; return false;
      case traps::Served::Sti: virtualIf_ = true, inFrame_ = false; return false;
      case traps::Served::Halt: res.end = RunEnd::Halted; return true;
      case traps::Served::NotServed: break;
    }
    if (!stringIo(available ? memory_ + linear : nullptr, available)) client_.onException(13);
    return false;
  }

  // INS and OUTS: each step one port access of the machine's and one of
  // guest memory, as the guest could make it (a page the child maps
  // read-only or not at all, or an address outside memory, is the page
  // fault the processor would raise there). A REP of more than
  // kStringIoSteps steps leaves EIP at the instruction, which traps again
  // and goes on, as the processor lets an interrupt in between steps.
  bool stringIo(const uint8_t* code, uint32_t available) {
    traps::StringIo s;
    if (!traps::decodeStringIo(code, available, s)) return false;
    uint32_t count = s.rep ? regs_[kEcx] : 1;
    uint32_t step = (regs_[kEflags] & kFlagDf) ? uint32_t(-s.size) : uint32_t(s.size);
    uint32_t port = regs_[kEdx] & 0xFFFF;
    uint32_t base = baseOf(s.in ? regs_[kEs] : regs_[segmentRegister(s.segment)]);
    uint32_t& index = regs_[s.in ? kEdi : kEsi];
    for (uint32_t n = 0; count && n < kStringIoSteps; n++, count--) {
      uint32_t at = base + index;
      if (!guestMemory(at, uint32_t(s.size), s.in)) {
        if (s.rep) regs_[kEcx] = count;
        cr2_ = at;
        client_.onException(14);
        return true;
      }
      uint32_t v = 0;
      if (s.in) {
        v = client_.onPortIn(port, s.size);
        std::memcpy(memory_ + at, &v, size_t(s.size));
      } else {
        std::memcpy(&v, memory_ + at, size_t(s.size));
        client_.onPortOut(port, s.size, v);
      }
      index += step;
    }
    if (s.rep) regs_[kEcx] = count;
    if (!count) regs_[kEip] += s.length;
    return true;
  }

  // The register of a segment prefix (none: DS).
  static int segmentRegister(uint8_t prefix) {
    switch (prefix) {
      case 0x26: return kEs;
      case 0x2E: return kCs;
      case 0x36: return kSs;
      case 0x64: return kFs;
      case 0x65: return kGs;
      default: return kDs;
    }
  }

  // Whether the guest may read (or write) `size` bytes at `address` of
  // guest memory: inside memory, not on a page the child maps without
  // access (or, for a write, read-only).
  bool guestMemory(uint32_t address, uint32_t size, bool write) const {
    if (address >= size_ || size > size_ - address) return false;
    for (const PageRule& rule : write ? readOnly_ : noAccess_)
      if (address < rule.address + rule.size && rule.address < address + size) return false;
    return true;
  }

  RunResult failed(std::string detail) {
    RunResult res;
    res.end = RunEnd::Failed, res.detail = std::move(detail);
    return res;
  }

  // The child is gone: killed by its system call filter, or otherwise.
  RunResult childEnded() {
    int status = 0;
    pid_t pid = child_.exchange(-1);
    if (pid > 0) waitpid(pid, &status, 0);
    RunResult res;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) {
      res.end = RunEnd::Forbidden, res.detail = "made a system call of the host";
      return res;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
      res.end = RunEnd::Forbidden, res.detail = "ran out of processor time";
      return res;
    }
    res.end = RunEnd::Forbidden;
    res.detail = WIFSIGNALED(status) ? "ended the native engine's child (signal " + std::to_string(WTERMSIG(status)) + ")"
                                     : "ended the native engine's child";
    return res;
  }

  void endChild() {
    if (sock_ >= 0) close(sock_), sock_ = -1;
    pid_t pid = child_.exchange(-1);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Publishes a reply and its descriptors in the mailbox, ringing when the
  // child said it sleeps. False when the child has gone.
  bool sendReply(const Reply& reply, const std::vector<Segment>& changed) {
    if (changed.size() > kLocalEntries) return false;
    box_->reply = reply;
    std::copy(changed.begin(), changed.end(), box_->segments);
    box_->replySeq.store(++repliesSent_);
    if (!box_->childAsleep.load()) return true;
    char bell = 1;
    ssize_t n = send(sock_, &bell, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return n == 1 || (n < 0 && (errno == EAGAIN || errno == EINTR));  // a full socket has rung already
  }

  // The child's next report, copied out of the mailbox once (the child may
  // change it meanwhile: only the copy is looked at), waiting at most
  // `limit`: first a short spin, then asleep on the socket. A child asked
  // to stop that does not answer within kStopWait is killed.
  bool receive(Report& rep, std::chrono::steady_clock::duration limit) {
    uint32_t want = reportsTaken_ + 1;
    auto published = [this, want] { return this->published(want); };
    if (!spinFor(published, box_->parentCpu, box_->childCpu, spinCycles_, rdtscp_) && !sleepFor(want, limit))
      return false;
    copyReport(rep);
    reportsTaken_ = want;
    return true;
  }

  bool published(uint32_t want) const { return box_->reportSeq.load(std::memory_order_acquire) == want; }

  // Sleeps on the socket until report `want` is published, the child ends,
  // or a deadline passes (every wake-up looks at them: the child may ring
  // for ever).
  bool sleepFor(uint32_t want, std::chrono::steady_clock::duration limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    std::optional<std::chrono::steady_clock::time_point> stopDeadline;
    bool ok = false;
    for (;;) {
      box_->parentAsleep.store(1);
      if (box_->reportSeq.load() == want) {  // after the flag, as the child stores its number before reading the flag
        ok = true;
        break;
      }
      auto now = std::chrono::steady_clock::now();
      if (stopSent_.load() && !stopDeadline) stopDeadline = now + kStopWait;
      if ((stopDeadline && now > *stopDeadline) || now > until) break;
      pollfd pfd{sock_, POLLIN, 0};
      int ready = poll(&pfd, 1, 100);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      char bells[64];
      ssize_t n = recv(sock_, bells, sizeof bells, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        ok = published(want);  // the child may have published before it ended
        break;
      }
    }
    box_->parentAsleep.store(0);
    if (!ok) kill(child_, SIGKILL);  // gone already, or given up on
    return ok;
  }

  void copyReport(Report& rep) const {
    static_assert(sizeof(Report) % 4 == 0);
    const volatile uint32_t* from = reinterpret_cast<const volatile uint32_t*>(&box_->report);
    uint32_t words[sizeof(Report) / 4];
    for (size_t i = 0; i < sizeof words / 4; i++) words[i] = from[i];
    std::memcpy(&rep, words, sizeof rep);
  }

  // Cycles of the time stamp counter in kSpinMicroseconds, from the time
  // since `then`, when the counter read `thenCycles`.
  uint32_t spinCyclesSince(std::chrono::steady_clock::time_point then, uint64_t thenCycles) const {
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - then).count();
    uint32_t cpu;
    uint64_t elapsed = timeStamp(rdtscp_, cpu) - thenCycles;
    if (us < 100) return kFirstSpinCycles;  // too short to tell
    return uint32_t(std::min<double>(double(elapsed) / us * kSpinMicroseconds, kFirstSpinCycles * 10.0));
  }

  static bool hasRdtscp() {
    unsigned a, b, c, d;
    return __get_cpuid(0x80000001, &a, &b, &c, &d) && (d & (1u << 27));  // CPUID 80000001h EDX bit 27
  }

  EngineClient& client_;
  EngineConfig config_;
  CpuStart cpu_;
  std::vector<uint8_t> table_;  // the machine's table as the child has it
  std::vector<Block> blocks_;
  std::vector<DeviceBlock> devices_;  // the blocks above memory, as the child maps them
  uint8_t* memory_ = nullptr;  // the block at 0
  uint32_t size_ = 0;
  int memfd_ = -1, sock_ = -1;
  std::atomic<pid_t> child_{-1};  // read by stop() on the watchdog's thread
  void* signalStack_ = nullptr;
  ConsolePage* console_ = nullptr;  // shared with the child
  std::vector<PageRule> noAccess_;  // the pages the child maps with no access
  std::vector<PageRule> readOnly_;  // the pages it maps without write (those too)
  std::vector<uint16_t> events_;    // the console events of one report, copied
  uint32_t regs_[kRegCount] = {};  // the child's form of the selectors
  uint32_t cr2_ = 0;
  bool virtualIf_ = true;
  bool inFrame_ = false;   // the flag was cleared by a frame the machine wrote at frameEsp_
  bool stepForAc_ = false;  // a misaligned access runs without AC, one step
  uint32_t frameEsp_ = 0;
  std::atomic<bool> stopAsked_{false}, stopSent_{false};
  Mailbox* box_ = nullptr;  // shared with the child, which may write it at any time
  uint32_t reportsTaken_ = 0, repliesSent_ = 0;
  uint32_t spinCycles_ = kFirstSpinCycles;
  const bool rdtscp_ = hasRdtscp();
  std::atomic<std::thread::id> runner_{};
};

}  // namespace
}  // namespace native

std::unique_ptr<Engine> makeNativeEngine(EngineClient& client, const EngineConfig& config) {
  return std::make_unique<native::NativeEngine>(client, config);
}

}  // namespace dosvm
