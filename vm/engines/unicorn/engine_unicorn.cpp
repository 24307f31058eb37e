// The engine on the Unicorn emulator (2.1 or later).
//
// Unicorn's own uc_emu_stop called from another thread may stop a block
// after its first instruction ran with EIP left at the block's start, so
// that instruction runs again. So a stop asked from another thread (the
// watchdog) is only noted, and a hook at the start of every block stops the
// run there; that hook is installed only when the machine needs such stops
// (watchStops) or counts instructions, and without it the guest code runs
// with no hook at all. abandon() uses uc_emu_stop itself when no hook is
// there: the run ends, so an instruction off does not matter.
// With an instruction budget the same hook counts each block's
// instructions, decoded from the bytes that are there when the block runs,
// so rewritten code is counted as it is now.
#include <sys/mman.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine.h"
#include "insn_length.h"
#include "library_loader.h"
#include "traps.h"

namespace dosvm {

namespace {

// The emulator library, loaded by the first engine (library_loader.h): a
// run on the native engine never loads it.
#define UNICORN_FUNCTIONS(X)                                                                          \
  X(uc_open) X(uc_close) X(uc_strerror) X(uc_ctl) X(uc_mem_map_ptr) X(uc_mmio_map) X(uc_hook_add) X(uc_hook_del) \
  X(uc_emu_start) X(uc_emu_stop) X(uc_reg_read) X(uc_reg_read_batch) X(uc_reg_write)                  \
  X(uc_context_alloc) X(uc_context_free) X(uc_context_save) X(uc_context_restore) X(uc_context_size)
UNICORN_FUNCTIONS(DOSVM_FUNCTION_POINTER)

// The private copy beside dosvm when there is one (cmake/Unicorn.cmake),
// else the system's.
void loadUnicorn() {
  static const std::string why =
      openLibrary(besideProgram("libunicorn.so.2").c_str(), {UNICORN_FUNCTIONS(DOSVM_FUNCTION_ENTRY)});
  if (!why.empty()) throw std::runtime_error("Unicorn: " + why);
}

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) throw std::runtime_error(std::string("Unicorn: ") + what + ": " + uc_strerror(err));
}

constexpr uint32_t kFlagIf = 0x200;

constexpr int kUcRegs[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
                           UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EIP, UC_X86_REG_EFLAGS,
                           UC_X86_REG_CS,  UC_X86_REG_DS,  UC_X86_REG_ES,  UC_X86_REG_FS,  UC_X86_REG_GS,
                           UC_X86_REG_SS,  UC_X86_REG_CR2};

// The instruction count of a block, remembered for the blocks that ran
// last: a fixed table indexed by address, each entry holding the block's
// bytes, so a block that was rewritten is decoded again. The table (1 MiB)
// is made by the first count: most runs count nothing.
class BlockCounts {
 public:
  uint32_t count(uint32_t address, const uint8_t* code, uint32_t size) {
    if (!code) return 1;
    if (table_.empty()) table_.resize(kEntries);
    Entry& e = table_[(address ^ (address >> 12)) % kEntries];
    if (e.address == address && e.size == size && std::memcmp(e.bytes, code, size) == 0) return e.count;
    uint32_t n = countInstructions(code, size);
    n = n ? n : 1;
    if (size <= sizeof e.bytes) {
      e.address = address, e.size = size, e.count = n;
      std::memcpy(e.bytes, code, size);
    }
    return n;
  }

 private:
  struct Entry {
    uint32_t address = 0, size = 0, count = 0;
    uint8_t bytes[244];
  };
  static constexpr size_t kEntries = 4096;
  std::vector<Entry> table_;
};

class UnicornEngine final : public Engine {
 public:
  UnicornEngine(EngineClient& client, const EngineConfig& config) : client_(client), config_(config) {
    loadUnicorn();
    check(uc_open(UC_ARCH_X86, UC_MODE_32, &uc_), "open an x86 32-bit engine");
    // Chosen before the first translation: the emulator's default buffer is
    // 1 GiB, most of it touched by the time a program ends.
    check(uc_ctl(uc_, UC_CTL_WRITE(UC_CTL_TCG_BUFFER_SIZE, 1), uint32_t(config.codeBufferMiB) << 20),
          "size the translated-code buffer");
    // The emulator's code buffer starts without its first share taken:
    // when it fills the first time, it is given that same share again and
    // refilled over blocks that are still linked to one another, without
    // being emptied (a block ending in a direct jump then patches a block
    // whose memory holds other code now, and the emulator crashes). One
    // emptying before the first translation takes the share, so that every
    // later fill empties the buffer as it should (hostile_chained_blocks).
    check(uc_ctl_flush_tb(uc_), "empty the translated-code buffer");
  }

  ~UnicornEngine() override {
    if (context_) uc_context_free(context_);
    uc_err err = uc_close(uc_);
    if (err != UC_ERR_OK) std::fprintf(stderr, "dosvm: Unicorn: close the engine: %s\n", uc_strerror(err));
  }

  void map(uint32_t address, uint32_t size, uint8_t* host, bool executable) override {
    if (started_) throw std::logic_error("guest memory mapped after the start");
    uint32_t prot = UC_PROT_READ | UC_PROT_WRITE | (executable ? UC_PROT_EXEC : 0);
    check(uc_mem_map_ptr(uc_, address, size, prot, host), "map guest memory");
    regions_.push_back({address, size, host});
  }

  void start(const CpuStart& cpu) override {
    mapHoles();
    addHooks();
    // No end address: Unicorn would look the end address up in the guest's
    // page tables at every start, and the page fault of that look-up makes
    // the program's next fault a double fault.
    check(uc_ctl_exits_enable(uc_), "run without an end address");
    started_ = true;
    cpu_ = cpu;
    writeSystemTables();
    uc_x86_mmr gdtr{0, cpu.systemBase, kSystemGdtLimit, 0};
    uc_x86_mmr idtr{0, 0, 0, 0};  // no gate: every interrupt and exception goes to the hook
    uc_x86_mmr ldtr{kLdtSel, cpu.tableBase, cpu.tableLimit, 0x8200};                      // present, LDT
    uc_x86_mmr tr{kTssSel, cpu.systemBase + kTssOffset, kTssLimit, 0x8900};               // present, 32-bit TSS
    check(uc_reg_write(uc_, UC_X86_REG_GDTR, &gdtr), "load the GDT register");
    check(uc_reg_write(uc_, UC_X86_REG_IDTR, &idtr), "load the IDT register");
    check(uc_reg_write(uc_, UC_X86_REG_LDTR, &ldtr), "load the LDT register");
    check(uc_reg_write(uc_, UC_X86_REG_TR, &tr), "load the task register");
    // CR4: 4 MiB pages, FXSAVE and SSE, SIMD exceptions; CR0: paging, write
    // protection, x87 errors as exceptions, protected mode.
    uint64_t cr3 = cpu.pageDirectory, cr4 = 0x610, cr0 = 0;
    check(uc_reg_read(uc_, UC_X86_REG_CR0, &cr0), "read CR0");
    cr0 = (cr0 & 0xFFFFFFFF & ~0x0Cull) | 0x80010023;  // also MP; not EM, not TS
    check(uc_reg_write(uc_, UC_X86_REG_CR3, &cr3), "load CR3");
    check(uc_reg_write(uc_, UC_X86_REG_CR4, &cr4), "load CR4");
    check(uc_reg_write(uc_, UC_X86_REG_CR0, &cr0), "enable paging");
    enterPrivilege3();
    findFaultInFlight();
    executed_ = 0;  // the start's own instructions are none of the program's
    uint32_t mxcsr = 0x1F80;
    check(uc_reg_write(uc_, UC_X86_REG_MXCSR, &mxcsr), "set MXCSR");
    for (Reg r : {Reg::Ds, Reg::Es, Reg::Fs, Reg::Gs}) writeReg(r, cpu.dataSelector);
    writeReg(Reg::Esp, cpu.esp);
    writeReg(Reg::Eflags, cpu.eflags);
    flatCode_ = cpu.codeSelector, flatData_ = cpu.dataSelector;
  }

  RunResult run(uint64_t limit) override {
    if (wantHook_ && !hooked_.load()) addBlockHook();
    if (dropCodeHook_ || watchChanged_) setDebuggerHooks();
    limit_ = limit;
    hole_ = false;
    halted_ = false;
    abandoned_.store(false);
    firstOfRun_ = true;
    stopAsked_.store(false, std::memory_order_relaxed);
    runner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (warmTo_ > warmFrom_) fillAddressCache();
    uint64_t eip = reg(Reg::Eip);
    // abandon() while the cache was filled stopped the filling, not the run.
    uc_err err = abandoned_.load() ? UC_ERR_OK : uc_emu_start(uc_, eip, 0xFFFFFFFF, 0, 0);
    runner_.store(std::thread::id(), std::memory_order_relaxed);
    RunResult res;
    if (abandoned_.load()) {
      res.end = RunEnd::Abandoned;
      return res;
    }
    if (hole_) {
      res.end = RunEnd::BadAccess, res.address = holeAddress_;
      return res;
    }
    switch (err) {
      case UC_ERR_OK:  // by a stop asked for, or by HLT (served as at privilege 3)
        if (halted_) res.end = RunEnd::Halted;
        break;
      case UC_ERR_INSN_INVALID:
        if (!softwareInt6()) res.end = RunEnd::InvalidOpcode;
        break;
      case UC_ERR_READ_UNMAPPED: case UC_ERR_WRITE_UNMAPPED: case UC_ERR_FETCH_UNMAPPED:
      case UC_ERR_READ_PROT: case UC_ERR_WRITE_PROT: case UC_ERR_FETCH_PROT:
      case UC_ERR_READ_UNALIGNED: case UC_ERR_WRITE_UNALIGNED: case UC_ERR_FETCH_UNALIGNED:
        res.end = RunEnd::BadAccess, res.address = err == UC_ERR_FETCH_PROT || err == UC_ERR_FETCH_UNMAPPED
                                                       ? reg(Reg::Eip) : 0;
        break;
      default: res.end = RunEnd::Failed, res.detail = uc_strerror(err);
    }
    if (!failure_.empty()) res.end = RunEnd::Failed, res.detail = std::exchange(failure_, "");
    return res;
  }

  void stop() override {
    stopAsked_.store(true, std::memory_order_relaxed);
    if (std::this_thread::get_id() == runner_.load(std::memory_order_relaxed)) uc_emu_stop(uc_);
  }
  void watchStops() override { wantHook_ = true; }
  void abandon() override {
    if (hooked_.load() || std::this_thread::get_id() == runner_.load(std::memory_order_relaxed)) return stop();
    abandoned_.store(true);
    uc_emu_stop(uc_);
  }
  uint64_t executed() const override { return executed_; }
  uint64_t takeExecuted() override { return std::exchange(executed_, 0); }

  void readRegs(uint32_t (&values)[kRegBatch]) override {
    void* p[kRegBatch];
    for (int i = 0; i < kRegBatch; i++) values[i] = 0, p[i] = &values[i];
    check(uc_reg_read_batch(uc_, const_cast<int*>(kUcRegs), p, kRegBatch), "read registers");
    values[int(Reg::Eflags)] = interruptFlag(values[int(Reg::Eflags)], values[int(Reg::Esp)]);
  }

  uint32_t reg(Reg id) override {
    uint32_t v = rawReg(id);
    return id == Reg::Eflags ? interruptFlag(v, rawReg(Reg::Esp)) : v;
  }

  // The interrupt flag is the machine's alone, as on the native engine: the
  // processor's stays set (the program cannot change it at I/O privilege
  // 0), the machine's is kept here. The machine clears it when it enters a
  // handler through a frame it wrote: the handler's IRETD, which the
  // emulator runs itself, sets it again, seen once ESP is back above the
  // frame.
  void writeReg(Reg id, uint32_t value) override {
    if (id == Reg::Eflags) {
      if (virtualIf_ && !(value & kFlagIf)) frameEsp_ = rawReg(Reg::Esp), inFrame_ = true;
      virtualIf_ = value & kFlagIf, value |= kFlagIf;
    }
    rawWrite(id, value);
  }

  void growAddressCache(uint32_t from, uint32_t to) override {
    uint32_t pages = std::min<uint32_t>((uint64_t(to) - from) >> 12, kMaxCachePages);
    if (to <= from || pages <= std::max(cachePages_, kFirstCachePages) || !guest(from, sizeof kWarmLoop)) return;
    warmFrom_ = from, warmTo_ = to;
    stop();
  }

  void invalidate(uint32_t address, uint32_t size) override {
    check(uc_ctl_remove_cache(uc_, address, uint64_t(address) + size), "forget translated code");
  }

  void traceInstructions(InstructionHook each) override {
    if (each && !codeHook_) {
      check(uc_hook_add(uc_, &codeHook_, UC_HOOK_CODE, reinterpret_cast<void*>(onCode), this, 1, 0),
            "hook instructions");
      // Code translated before the hook was added would not call it.
      check(uc_ctl(uc_, UC_CTL_WRITE(UC_CTL_TB_FLUSH, 0)), "flush translated code");
    }
    dropCodeHook_ = !each && codeHook_;  // perhaps from the hook itself: removed before the next run
    eachInstruction_ = std::move(each);
  }

  bool watchMemory(std::vector<std::pair<uint32_t, uint32_t>> ranges, AccessHook each) override {
    watchRanges_ = std::move(ranges);
    eachAccess_ = std::move(each);
    watchChanged_ = true;
    return true;
  }

 private:
  struct Region {
    uint32_t address, size;
    uint8_t* host;
  };
  struct Hole {
    UnicornEngine* engine;
    uint32_t base;
  };

  // The address space between and above the regions is mapped as I/O, so
  // an access there reaches the page tables, which raise an exact page
  // fault; the callbacks only run if that ever fails.
  void mapHoles() {
    std::sort(regions_.begin(), regions_.end(), [](const Region& a, const Region& b) { return a.address < b.address; });
    uint64_t at = 0;
    holes_.reserve(regions_.size() + 1);
    auto hole = [&](uint64_t end) {
      if (end <= at) return;
      Hole& h = holes_.emplace_back(Hole{this, uint32_t(at)});
      check(uc_mmio_map(uc_, at, end - at, holeRead, &h, holeWrite, &h), "map the unmapped address space");
    };
    for (const Region& r : regions_) {
      hole(r.address);
      at = uint64_t(r.address) + r.size;
    }
    hole(0x100000000ull);
  }

  // The emulator's address-translation cache starts at 256 pages (1 MiB)
  // and doubles only when it is emptied while mostly in use, which a
  // program that calls no services never makes it do: one striding through
  // a larger array then misses on nearly every page, walking the page
  // tables each time. So for memory just given to the program, a short
  // loop reads one byte of as many of its pages as the cache holds, and the
  // cache is emptied, which doubles it; until it holds the whole range (at
  // most kMaxCachePages). The loop borrows the range's first bytes and puts
  // them back, and leaves the registers and the instruction count as they
  // were. Only with the flat selectors of the start loaded, with no
  // debugger's hook, and never raising anything in the guest: a fault or
  // interrupt on the way ends the filling (onIntr).
  void fillAddressCache() {
    uint32_t from = std::exchange(warmFrom_, 0), to = std::exchange(warmTo_, 0);
    uint32_t pages = std::min<uint32_t>((uint64_t(to) - from) >> 12, kMaxCachePages);
    uint8_t* code = const_cast<uint8_t*>(guest(from, sizeof kWarmLoop));
    if (!code || eachInstruction_ || reg(Reg::Cs) != flatCode_ || reg(Reg::Ds) != flatData_) return;
    uint32_t regs[kRegBatch];
    readRegs(regs);
    uint64_t executed = executed_;
    uint32_t eflags = rawReg(Reg::Eflags);
    uint8_t saved[sizeof kWarmLoop];
    std::memcpy(saved, code, sizeof saved);
    std::memcpy(code, kWarmLoop, sizeof kWarmLoop);
    rawWrite(Reg::Eflags, 0x202);  // no single steps
    warming_ = true;
    for (uint32_t size = std::max(cachePages_, kFirstCachePages); size < pages && warming_ && !abandoned_.load(); size *= 2) {
      writeReg(Reg::Esi, from);
      writeReg(Reg::Ecx, size);
      if (uc_emu_start(uc_, from, 0xFFFFFFFF, 0, 0) != UC_ERR_OK || !warming_ || uc_ctl_flush_tlb(uc_) != UC_ERR_OK) break;
      cachePages_ = size * 2;
    }
    warming_ = false;
    std::memcpy(code, saved, sizeof saved);
    invalidate(from, sizeof kWarmLoop);
    for (Reg r : {Reg::Eax, Reg::Ecx, Reg::Esi, Reg::Eip}) rawWrite(r, regs[int(r)]);
    rawWrite(Reg::Eflags, eflags);
    executed_ = executed;
  }
  static constexpr uint32_t kFirstCachePages = 256, kMaxCachePages = 4096;
  // again: MOV AL,[ESI]; ADD ESI,4096; LOOP again; HLT (which ends the run
  // as a general protection fault at privilege 3)
  static constexpr uint8_t kWarmLoop[] = {0x8A, 0x06, 0x81, 0xC6, 0x00, 0x10, 0x00, 0x00, 0xE2, 0xF6, 0xF4};

  // Between two runs: the instruction hook removed when the debugger asked
  // for it, the memory hooks of its watch made anew (one per range); the
  // code translated with the old hooks is translated again.
  void setDebuggerHooks() {
    if (dropCodeHook_) {
      check(uc_hook_del(uc_, codeHook_), "remove the instruction hook");
      codeHook_ = 0;
      dropCodeHook_ = false;
    }
    if (watchChanged_) {
      for (uc_hook h : watchHooks_) check(uc_hook_del(uc_, h), "remove a memory watch");
      watchHooks_.clear();
      for (auto [from, to] : eachAccess_ ? watchRanges_ : decltype(watchRanges_){}) {
        if (to <= from) continue;
        uc_hook h;
        check(uc_hook_add(uc_, &h, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(onAccess), this,
                          from, uint64_t(to) - 1),
              "watch memory");
        watchHooks_.push_back(h);
      }
      watchChanged_ = false;
    }
    check(uc_ctl(uc_, UC_CTL_WRITE(UC_CTL_TB_FLUSH, 0)), "flush translated code");
  }
  static void onAccess(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* self) {
    auto* e = static_cast<UnicornEngine*>(self);
    if (!e->eachAccess_) return;
    bool write = type == UC_MEM_WRITE;
    e->guarded([&] { e->eachAccess_(uint32_t(address), uint32_t(size), write); });
  }

  // The block hook, added before the first run or between two: the code
  // translated without it is translated again.
  void addBlockHook() {
    uc_hook h;
    check(uc_hook_add(uc_, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(onBlock), this, 1, 0), "hook blocks");
    check(uc_ctl_flush_tb(uc_), "translate the code again");
    hooked_.store(true);
    wantHook_ = true;
  }

  uint32_t rawReg(Reg id) {
    uint32_t v = 0;
    check(uc_reg_read(uc_, kUcRegs[int(id)], &v), "read a register");
    return v;
  }
  void rawWrite(Reg id, uint32_t value) { check(uc_reg_write(uc_, kUcRegs[int(id)], &value), "write a register"); }

  uint32_t interruptFlag(uint32_t eflags, uint32_t esp) {
    if (inFrame_ && esp > frameEsp_) virtualIf_ = true, inFrame_ = false;
    return (eflags & ~kFlagIf) | (virtualIf_ ? kFlagIf : 0);
  }

  // The engine's own tables in the system area: a global table with a
  // privilege 0 code and data segment (for the start only) and the task
  // state, whose I/O bitmap lets the program reach ports 0-3FFh (IN and OUT
  // then reach the port hooks, string forms included); a higher port
  // faults and is served as on the native engine.
  void writeSystemTables() {
    uint8_t* area = const_cast<uint8_t*>(guest(cpu_.systemBase, kSystemSize));
    if (!area) throw std::runtime_error("Unicorn: the system area lies outside guest memory");
    std::memset(area, 0, kSystemSize);
    auto descriptor = [&](uint16_t sel, uint32_t base, uint32_t limit, uint8_t access, uint8_t flags) {
      uint32_t low = (limit & 0xFFFF) | (base & 0xFFFF) << 16;
      uint32_t high = ((base >> 16) & 0xFF) | uint32_t(access) << 8 | (limit & 0xF0000) | uint32_t(flags) << 20 |
                      (base & 0xFF000000);
      std::memcpy(area + sel, &low, 4);
      std::memcpy(area + sel + 4, &high, 4);
    };
    descriptor(kKernelCodeSel, 0, 0xFFFFF, 0x9B, 0xC);
    descriptor(kKernelDataSel, 0, 0xFFFFF, 0x93, 0xC);
    descriptor(kTssSel, cpu_.systemBase + kTssOffset, kTssLimit, 0x89, 0x0);
    descriptor(kLdtSel, cpu_.tableBase, cpu_.tableLimit, 0x82, 0x0);
    uint16_t ioMap = kTssIoMap;
    std::memcpy(area + kTssOffset + 0x66, &ioMap, 2);
    area[kTssOffset + kTssLimit] = 0xFF;  // the byte after the bitmap: every port above it faults
  }
  static constexpr uint16_t kKernelCodeSel = 0x10, kKernelDataSel = 0x18, kTssSel = 0x20, kLdtSel = 0x28;
  static constexpr uint32_t kSystemGdtLimit = 0x2F;
  static constexpr uint32_t kTssOffset = 0x100, kTssIoMap = 0x68, kTssLimit = kTssIoMap + 0x400 / 8;

  // The emulator starts at privilege 0 and cannot be given another: FNINIT
  // and an IRETD to the program's selectors there take it to privilege 3.
  // The code and the frame borrow the bytes below the initial stack and
  // put them back.
  void enterPrivilege3() {
    constexpr uint32_t kBorrowed = 24;
    uint32_t code = cpu_.esp - kBorrowed, frame = code + 4;
    uint8_t* at = const_cast<uint8_t*>(guest(code, kBorrowed));
    if (!at) throw std::runtime_error("Unicorn: the initial stack lies outside guest memory");
    uint8_t saved[kBorrowed];
    std::memcpy(saved, at, kBorrowed);
    const uint8_t start[4] = {0xDB, 0xE3, 0xCF, 0x90};  // FNINIT; IRETD
    const uint32_t iret[5] = {0, cpu_.codeSelector, 0x2, cpu_.esp, cpu_.dataSelector};  // EIP CS EFLAGS ESP SS
    std::memcpy(at, start, sizeof start);
    std::memcpy(at + 4, iret, sizeof iret);
    rawWrite(Reg::Cs, kKernelCodeSel);
    rawWrite(Reg::Ss, kKernelDataSel);
    for (Reg r : {Reg::Ds, Reg::Es, Reg::Fs, Reg::Gs}) rawWrite(r, cpu_.dataSelector);
    rawWrite(Reg::Esp, frame);
    uc_err err = uc_emu_start(uc_, code, 0xFFFFFFFF, 0, 2);
    std::memcpy(at, saved, kBorrowed);
    invalidate(code, kBorrowed);
    if (err != UC_ERR_OK || rawReg(Reg::Cs) != cpu_.codeSelector || rawReg(Reg::Ss) != cpu_.dataSelector)
      throw std::runtime_error("Unicorn: the program's privilege cannot be entered");
  }

  // The emulator remembers the last fault "in flight" until it delivers an
  // interrupt through its own table, which never happens here: after one
  // served general protection fault (CLI, STI, HLT) the next fault would
  // become a double fault, and the one after that a triple fault. The
  // remembered fault is a number in the processor state that a context
  // save copies: found once at the start (a CLI at privilege 3 changes
  // none of the state but it from "none", -1, to 13), and set back to
  // none after every fault served.
  void findFaultInFlight() {
    size_t size = uc_context_size(uc_);
    uc_context *before = nullptr, *after = nullptr;
    check(uc_context_alloc(uc_, &before), "allocate a context");
    check(uc_context_alloc(uc_, &after), "allocate a context");
    check(uc_context_save(uc_, before), "save the context");
    uint32_t code = cpu_.esp - 4;
    uint8_t* at = const_cast<uint8_t*>(guest(code, 1));
    uint8_t saved = *at;
    *at = 0xFA;  // CLI
    probing_ = true;
    uc_err err = uc_emu_start(uc_, code, 0xFFFFFFFF, 0, 1);
    probing_ = false;
    *at = saved;
    invalidate(code, 1);
    check(uc_context_save(uc_, after), "save the context");
    const auto* a = reinterpret_cast<const uint8_t*>(before);
    const auto* b = reinterpret_cast<const uint8_t*>(after);
    int found = 0;
    for (size_t i = 0; err == UC_ERR_OK && i + 4 <= size; i += 4) {
      int32_t x, y;
      std::memcpy(&x, a + i, 4), std::memcpy(&y, b + i, 4);
      if (x == -1 && y == 13) faultOffset_ = i, found++;
    }
    check(uc_context_restore(uc_, before), "restore the context");
    uc_context_free(before);
    if (found != 1) {
      uc_context_free(after);
      throw std::runtime_error("Unicorn: the fault in flight cannot be found in the processor state");
    }
    context_ = after;
  }

  void forgetFaultInFlight() {
    check(uc_context_save(uc_, context_), "save the context");
    int32_t none = -1;
    std::memcpy(reinterpret_cast<uint8_t*>(context_) + faultOffset_, &none, 4);
    check(uc_context_restore(uc_, context_), "restore the context");
  }

  // A general protection fault at CS:EIP: an instruction the machine
  // serves (traps.h, as on the native engine), or false for the
  // program's fault.
  bool servePrivileged() {
    uint32_t linear = segmentBase(rawReg(Reg::Cs)) + rawReg(Reg::Eip);
    uint32_t available = 0;
    while (available < 16 && guest(linear + available, 1)) available++;
    traps::Trap t = traps::decodeTrap(available ? guest(linear, available) : nullptr, available, rawReg(Reg::Edx));
    switch (traps::serveTrap(t, *this, client_)) {
      case traps::Served::Done: return true;
      case traps::Served::Cli: virtualIf_ = false, inFrame_ = false; return true;
      case traps::Served::Sti: virtualIf_ = true, inFrame_ = false; return true;
      case traps::Served::Halt:
        halted_ = true;
        uc_emu_stop(uc_);
        return true;
      case traps::Served::NotServed: break;
    }
    return false;
  }

  // The base of a selector of the local table (0 for any other).
  uint32_t segmentBase(uint32_t selector) const {
    uint32_t index = selector & 0xFFF8;
    const uint8_t* d = (selector & 4) && index + 7 <= cpu_.tableLimit ? guest(cpu_.tableBase + index, 8) : nullptr;
    if (!d) return 0;
    return uint32_t(d[2]) | uint32_t(d[3]) << 8 | uint32_t(d[4]) << 16 | uint32_t(d[7]) << 24;
  }

  // Whether the instruction at EIP is a HLT (the warm loop's end).
  bool atHalt() {
    const uint8_t* code = guest(segmentBase(rawReg(Reg::Cs)) + rawReg(Reg::Eip), 1);
    return code && *code == 0xF4;
  }

  // The emulator stops at INT 6 as at an invalid opcode instead of calling
  // the interrupt hook: hand it to the machine as the INT it is.
  bool softwareInt6() {
    uint32_t eip = reg(Reg::Eip);
    const uint8_t* code = guest(eip, 2);
    if (!code || code[0] != 0xCD || code[1] != 6) return false;
    writeReg(Reg::Eip, eip + 2);
    guarded([&] { client_.onInterrupt(6); });
    return true;
  }

  // The interrupt hook gets INT n and processor exception n alike, and the
  // emulator says nothing of which it was. An INT n has EIP after its
  // bytes CDh n; an exception has EIP at the faulting instruction, and the
  // bytes before it are whatever they are (an immediate may end in CDh n).
  // So an exception vector after CDh n is served as the INT first, and
  // remembered: were it the instruction at EIP faulting, that instruction
  // faults again when the service returns, and the emulator, which
  // remembers the first exception, makes the second a double fault. That
  // double fault is then reported as the exception it repeats. INT3 (CCh)
  // and INTO (CEh) are exceptions with EIP after them.
  void interrupt(uint32_t intno) {
    uint32_t eip = reg(Reg::Eip);
    const uint8_t* before = eip >= 2 ? guest(segmentBase(rawReg(Reg::Cs)) + eip - 2, 2) : nullptr;
    bool oneByte = (intno == 3 && before && before[1] == 0xCC) || (intno == 4 && before && before[1] == 0xCE);
    bool software = !oneByte && before && before[0] == 0xCD && before[1] == intno;
    if (!software) {
      bool repeated = intno == 8 && servedAsInt_ && servedEip_ == eip;
      servedAsInt_ = false;
      return client_.onException(repeated ? servedVector_ : intno);
    }
    servedAsInt_ = intno < 32, servedVector_ = intno, servedEip_ = eip;
    client_.onInterrupt(intno);
  }

  void addHooks() {
    uc_hook h;
    check(uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(onIntr), this, 1, 0), "hook interrupts");
    check(uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(onIn), this, 1, 0, UC_X86_INS_IN), "hook IN");
    check(uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(onOut), this, 1, 0, UC_X86_INS_OUT), "hook OUT");
    if (config_.countInstructions || config_.watchStops) addBlockHook();
  }

  const uint8_t* guest(uint32_t address, uint32_t size) const {
    for (const Region& r : regions_)
      if (address >= r.address && size <= r.size && address - r.address <= r.size - size) return r.host + (address - r.address);
    return nullptr;
  }

  // No C++ exception may cross the emulator's C frames: one thrown by the
  // machine stops the run, which then ends as Failed with its message.
  template <typename F>
  void guarded(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      if (failure_.empty()) failure_ = e.what();
      uc_emu_stop(uc_);
    }
  }
  static void onIntr(uc_engine* uc, uint32_t intno, void* self) {
    auto* e = static_cast<UnicornEngine*>(self);
    if (e->probing_) {
      uc_emu_stop(uc);
      return;
    }
    if (e->warming_) {
      if (intno != 13 || !e->atHalt()) e->warming_ = false;
      e->guarded([&] { e->forgetFaultInFlight(); });
      uc_emu_stop(uc);
      return;
    }
    e->guarded([&] {
      if (intno == 13 && e->servePrivileged()) return e->forgetFaultInFlight();
      e->interrupt(intno);
    });
  }
  static uint32_t onIn(uc_engine*, uint32_t port, int size, void* self) {
    auto* e = static_cast<UnicornEngine*>(self);
    uint32_t value = 0xFFFFFFFF;
    e->guarded([&] { value = e->client_.onPortIn(port, size); });
    return value;
  }
  static void onOut(uc_engine*, uint32_t port, int size, uint32_t value, void* self) {
    auto* e = static_cast<UnicornEngine*>(self);
    e->guarded([&] { e->client_.onPortOut(port, size, value); });
  }
  static void onCode(uc_engine*, uint64_t address, uint32_t, void* self) {
    auto* e = static_cast<UnicornEngine*>(self);
    if (!e->eachInstruction_) return;
    bool first = std::exchange(e->firstOfRun_, false);
    e->guarded([&] { e->eachInstruction_(uint32_t(address), first); });
  }
  static void onBlock(uc_engine* uc, uint64_t address, uint32_t size, void* self) {
    auto* e = static_cast<UnicornEngine*>(self);
    if (e->stopAsked_.load(std::memory_order_relaxed)) {
      uc_emu_stop(uc);
      return;
    }
    if (!e->config_.countInstructions) return;
    e->executed_ += e->counts_.count(uint32_t(address), e->guest(uint32_t(address), size), size);
    if (e->limit_ && e->executed_ >= e->limit_) e->stop();
  }
  static uint64_t holeRead(uc_engine* uc, uint64_t offset, unsigned, void* hole) {
    auto* h = static_cast<Hole*>(hole);
    if (!h->engine->hole_) h->engine->hole_ = true, h->engine->holeAddress_ = h->base + uint32_t(offset);
    uc_emu_stop(uc);
    return 0;
  }
  static void holeWrite(uc_engine* uc, uint64_t offset, unsigned size, uint64_t, void* hole) { holeRead(uc, offset, size, hole); }

  EngineClient& client_;
  EngineConfig config_;
  uc_engine* uc_ = nullptr;
  std::vector<Region> regions_;
  std::vector<Hole> holes_;
  std::string failure_;
  bool started_ = false;
  uint64_t executed_ = 0, limit_ = 0;
  BlockCounts counts_;
  bool hole_ = false;
  bool servedAsInt_ = false;  // interrupt(): an exception vector was served as INT servedVector_,
  uint32_t servedVector_ = 0, servedEip_ = 0;  // EIP then servedEip_
  bool halted_ = false;  // the run ended at a HLT
  bool probing_ = false;  // findFaultInFlight's CLI runs
  uc_context* context_ = nullptr;  // findFaultInFlight
  size_t faultOffset_ = 0;
  CpuStart cpu_;
  bool virtualIf_ = true;  // the machine's interrupt flag
  bool inFrame_ = false;   // cleared by a frame the machine wrote at frameEsp_
  uint32_t frameEsp_ = 0;
  uint32_t warmFrom_ = 0, warmTo_ = 0;  // growAddressCache: the range for the next run
  uint32_t cachePages_ = 0;             // pages the address cache was grown to hold
  bool warming_ = false;                // fillAddressCache is running its loop
  uint16_t flatCode_ = 0, flatData_ = 0;
  uint32_t holeAddress_ = 0;
  InstructionHook eachInstruction_;  // traceInstructions
  uc_hook codeHook_ = 0;             // its hook, 0 while none
  bool dropCodeHook_ = false;        // the hook is to go before the next run
  AccessHook eachAccess_;            // watchMemory
  std::vector<std::pair<uint32_t, uint32_t>> watchRanges_;
  std::vector<uc_hook> watchHooks_;  // one per range
  bool watchChanged_ = false;        // the hooks are to be made anew before the next run
  bool firstOfRun_ = false;
  std::atomic<bool> stopAsked_{false};
  bool wantHook_ = false;             // watchStops() asked for the block hook
  std::atomic<bool> hooked_{false};   // the block hook is in place
  std::atomic<bool> abandoned_{false};
  std::atomic<std::thread::id> runner_{};  // the thread in run(), none outside
};

}  // namespace

}  // namespace dosvm

#if defined(__SANITIZE_ADDRESS__)
// Unicorn 2.1.1 leaks 32 bytes of every engine it opens, with nothing but
// uc_open, uc_mem_map and uc_close; the sanitizer build must not count
// that as dosvm's leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn.so.2\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace dosvm {

uint8_t* Engine::allocateGuestMemory(uint32_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::runtime_error("cannot reserve " + std::to_string(size >> 20) + " MiB of guest memory");
  return static_cast<uint8_t*>(p);
}

std::unique_ptr<Engine> makeUnicornEngine(EngineClient& client, const EngineConfig& config) {
  return std::make_unique<UnicornEngine>(client, config);
}

}  // namespace dosvm
