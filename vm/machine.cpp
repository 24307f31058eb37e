// The machine: creates the Unicorn engine, maps the memory, builds the
// descriptor and page tables, installs the hooks and runs the program.
#include "machine.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "insn_length.h"
#include "loader.h"
#include "services.h"
#include "trace.h"
#include "window.h"

namespace dosvm {

void ucCheck(uc_err err, const char* what) {
  if (err != UC_ERR_OK) throw std::runtime_error(std::string("Unicorn: ") + what + ": " + uc_strerror(err));
}

namespace {

constexpr uint64_t kCheckInterval = 1u << 18;  // instructions between looks at the clock

// Hook trampolines: no C++ exception may cross the engine's C frames.
template <typename F>
void guarded(Machine* m, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    m->stopWith(StopKind::Internal, kExitInternal, e.what());
  }
}

void hookInterrupt(uc_engine*, uint32_t intno, void* user) {
  auto* m = static_cast<Machine*>(user);
  guarded(m, [&] { m->onInterrupt(intno); });
}

void hookBlock(uc_engine*, uint64_t address, uint32_t size, void* user) {
  static_cast<Machine*>(user)->onBlock(address, size);
}

uint32_t hookIn(uc_engine*, uint32_t port, int size, void* user) {
  auto* m = static_cast<Machine*>(user);
  uint32_t value = 0xFFFFFFFF;
  guarded(m, [&] { value = m->onPortIn(port, size); });
  return value;
}

void hookOut(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
  auto* m = static_cast<Machine*>(user);
  guarded(m, [&] { m->onPortOut(port, size, value); });
}

// The address space above guest memory is mapped as I/O so that an access
// there reaches the page tables, which raise an exact page fault. These
// callbacks only run if that ever fails.
uint64_t holeRead(uc_engine*, uint64_t offset, unsigned, void* user) {
  auto* m = static_cast<Machine*>(user);
  m->stopWith(StopKind::Fault, kExitFault, "bad memory access at " + m->describeAddress(uint32_t(offset + m->ramSize)));
  return 0;
}

void holeWrite(uc_engine* uc, uint64_t offset, unsigned size, uint64_t, void* user) {
  holeRead(uc, offset, size, user);
}

// The machine whose engine is running, for the handler below.
Machine* runningMachine = nullptr;

// Unicorn 2.0 aborts the process when it cannot translate some instructions
// (FF /3 and FF /5, far call and jump, with a register operand). The handler
// turns that into the machine's internal failure: what the program printed,
// a message naming the code being translated, and exit code 70.
void onEngineAbort(int) {
  Machine* m = runningMachine;
  if (!m) {  // not the engine's: die as before
    signal(SIGABRT, SIG_DFL);
    raise(SIGABRT);
    return;
  }
  m->s.out.flush();
  std::fflush(stdout);
  uint32_t eip = 0;
  uc_reg_read(m->uc, UC_X86_REG_EIP, &eip);
  std::string text = "dosvm: the emulator failed on the code at " + m->describeAddress(eip) + " in " +
                     m->dosProgramPath + " (an instruction it cannot translate)\n";
  if (write(STDERR_FILENO, text.data(), text.size()) < 0) _exit(kExitInternal);
  _exit(kExitInternal);
}

}  // namespace

Machine::Machine(Session& session, std::string program, std::vector<std::string> args)
    : s(session), hostProgram(std::move(program)), arguments(std::move(args)) {}

Machine::~Machine() {
  closeAllFiles(*this);
  if (uc) {
    // Flushing the translated code first frees the write-tracking bitmaps
    // that Unicorn 2.0 keeps for pages holding code which the program
    // stored to; uc_close alone leaks them.
    uc_err err = uc_ctl(uc, UC_CTL_WRITE(UC_CTL_TB_FLUSH, 0));
    if (err != UC_ERR_OK) std::fprintf(stderr, "dosvm: Unicorn: flush the translated code: %s\n", uc_strerror(err));
    err = uc_close(uc);
    if (err != UC_ERR_OK) std::fprintf(stderr, "dosvm: Unicorn: close the engine: %s\n", uc_strerror(err));
  }
  if (ram) munmap(ram, ramSize);
}

void Machine::createEngine() {
  ramSize = ((s.opt.memoryMiB + 3) / 4 * 4) << 20;  // whole 4 MiB pages
  void* p = mmap(nullptr, ramSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::runtime_error("cannot reserve " + std::to_string(ramSize >> 20) + " MiB of guest memory");
  ram = static_cast<uint8_t*>(p);

  ucCheck(uc_open(UC_ARCH_X86, UC_MODE_32, &uc), "open an x86 32-bit engine");
  ucCheck(uc_mem_map_ptr(uc, 0, ramSize, UC_PROT_ALL, ram), "map guest memory");
  ucCheck(uc_mmio_map(uc, ramSize, 0x100000000ull - ramSize, holeRead, this, holeWrite, this),
          "map the unmapped address space");

  uc_hook h;
  ucCheck(uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(hookInterrupt), this, 1, 0), "hook interrupts");
  ucCheck(uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(hookBlock), this, 1, 0), "hook blocks");
  ucCheck(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(hookIn), this, 1, 0, UC_X86_INS_IN), "hook IN");
  ucCheck(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(hookOut), this, 1, 0, UC_X86_INS_OUT), "hook OUT");
}

// Descriptors, page tables, vector stubs and the BIOS data area.
void Machine::buildTables() {
  setDescriptor(kCodeSel, 0, 0xFFFFF, 0x9A, 0xC);  // 4 KiB granularity, 32-bit
  setDescriptor(kDataSel, 0, 0xFFFFF, 0x92, 0xC);
  setDescriptor(kPspSel, kPspBase, 0xFF, 0x92, 0x4);
  setDescriptor(kEnvSel, kEnvBase, kEnvSize - 1, 0x92, 0x4);

  // Paging: the first 4 MiB in 4 KiB pages (with the stack guard left out
  // and the machine's own tables read-only), the rest of memory in 4 MiB
  // pages, and nothing above memory.
  for (uint32_t i = 0; i < 1024; i++) {
    uint32_t page = i << 12;
    bool tables = page >= kGdtBase && page < kPspBase;
    write32(kPageTableBase + i * 4, page == kStackGuard ? 0 : (page | (tables ? 0x1 : 0x3)));
  }
  write32(kPageDirBase, kPageTableBase | 0x3);
  for (uint32_t i = 1; i < (ramSize >> 22); i++) write32(kPageDirBase + i * 4, (i << 22) | 0x83);

  for (uint32_t n = 0; n < 256; n++) {
    uint8_t* stub = ram + kStubBase + n * 4;
    stub[0] = 0xCD;  // INT n: the built-in service
    stub[1] = uint8_t(n);
    stub[2] = 0xCF;  // IRETD
    stub[3] = 0x90;
    pmVectors[n] = {kCodeSel, kStubBase + n * 4};
  }

  ram[kBdaBase + 0x49] = 3;                 // video mode
  write16(kBdaBase + 0x4A, 80);             // columns
  write16(kBdaBase + 0x4C, 4000);           // page size
  write16(kBdaBase + 0x63, 0x3D4);          // CRTC port
  ram[kBdaBase + 0x84] = 24;                // rows - 1
  write16(kBdaBase + 0x85, 16);             // character height
  updateBiosTicks(*this);
  screenReset(*this);

  uc_x86_mmr gdtr{0, kGdtBase, kGdtEntries * 8 - 1, 0};
  ucCheck(uc_reg_write(uc, UC_X86_REG_GDTR, &gdtr), "load the GDT register");
  uint64_t cr3 = kPageDirBase, cr4 = 0x10, cr0 = 0;  // CR4.PSE for 4 MiB pages
  ucCheck(uc_reg_read(uc, UC_X86_REG_CR0, &cr0), "read CR0");
  cr0 = (cr0 & 0xFFFFFFFF) | 0x80010001;           // paging, write protection, protected mode
  ucCheck(uc_reg_write(uc, UC_X86_REG_CR3, &cr3), "load CR3");
  ucCheck(uc_reg_write(uc, UC_X86_REG_CR4, &cr4), "load CR4");
  ucCheck(uc_reg_write(uc, UC_X86_REG_CR0, &cr0), "enable paging");
  uint32_t code = kCodeSel, data = kDataSel;
  ucCheck(uc_reg_write(uc, UC_X86_REG_CS, &code), "load CS");
  for (int reg : {UC_X86_REG_SS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_FS, UC_X86_REG_GS})
    ucCheck(uc_reg_write(uc, reg, &data), "load a data segment register");
  uint32_t esp = kStackTop, eflags = 0x202;
  ucCheck(uc_reg_write(uc, UC_X86_REG_ESP, &esp), "set ESP");
  ucCheck(uc_reg_write(uc, UC_X86_REG_EFLAGS, &eflags), "set EFLAGS");
}

// The PSP with the command tail, and the environment with the program path.
void Machine::buildProcessData() {
  uint8_t* psp = ram + kPspBase;
  psp[0] = 0xCD;
  psp[1] = 0x20;
  write16(kPspBase + 2, 0xA000);
  write16(kPspBase + 0x2C, kEnvSel);
  std::string tail;
  for (const std::string& a : arguments) tail += " " + a;
  if (tail.size() > 126) {
    std::fprintf(stderr, "dosvm: the command tail is cut to 126 characters\n");
    tail.resize(126);
  }
  psp[0x80] = uint8_t(tail.size());
  std::memcpy(psp + 0x81, tail.data(), tail.size());
  psp[0x81 + tail.size()] = '\r';

  std::string env = std::string("PATH=C:\\") + '\0' + "COMSPEC=C:\\COMMAND.COM" + '\0' + '\0';
  env += '\x01';
  env += '\0';
  env += dosProgramPath + '\0';
  if (env.size() > kEnvSize) env.resize(kEnvSize);
  std::memcpy(ram + kEnvBase, env.data(), env.size());
}

int Machine::run() {
  static const bool abortHandled = [] {
    struct sigaction sa {};
    sa.sa_handler = onEngineAbort;
    return sigaction(SIGABRT, &sa, nullptr) == 0;
  }();
  (void)abortHandled;
  try {
    createEngine();
    std::string error = loadImage(*this);
    if (!error.empty()) {
      stopMessage = error;  // also shown by a held window
      std::fprintf(stderr, "dosvm: %s\n", error.c_str());
      return kExitNoInput;
    }
    buildTables();
    vgaAttach(*this);  // frame buffers and palette
    buildProcessData();
    openStandardHandles(*this);
    mouse.x = s.opt.mouseX, mouse.y = s.opt.mouseY, mouse.buttons = s.opt.mouseButtons;
    if (parent) {  // a program started by SHELL sees its parent's screen
      std::memcpy(ram + kTextBase, parent->ram + kTextBase, 4000);
      video = parent->video;
      vgaHandOver(*this, *parent);  // vga_device.cpp: the graphics mode and frame
      screenSetCursor(*this, video.row, video.col);
    }
    uint32_t heapStart = (image.high + 0xFFF) & ~0xFFFu;
    heap.reset(heapStart, ramSize, 16);
    dosHeap.reset(kDosMemBase, kDosMemEnd, 16);
    blockInsnsImage.assign(image.codeHigh - image.codeLow, 0);
    nextCheck = kCheckInterval;

    uint64_t eip = image.entry;
    for (;;) {
      if (timerPending) {
        deliverTimer();
        ucCheck(uc_reg_read(uc, UC_X86_REG_EIP, &eip), "read EIP");
      }
      Machine* outer = runningMachine;  // a SHELL child runs inside its parent's run
      runningMachine = this;
      uc_err err = uc_emu_start(uc, eip, 0xFFFFFFFF, 0, 0);
      runningMachine = outer;
      if (stop == StopKind::None && err != UC_ERR_OK) reportEngineError(err);
      if (stop != StopKind::None) break;
      ucCheck(uc_reg_read(uc, UC_X86_REG_EIP, &eip), "read EIP");
      eip &= 0xFFFFFFFF;
      if (eip >= 1 && inRam(uint32_t(eip) - 1, 1) && ram[eip - 1] == 0xF4) {
        waitForInterrupt();  // HLT: wait for the next timer tick
        if (stop != StopKind::None) break;
        continue;
      }
      if (timerPending) continue;  // stopped to raise the timer interrupt
      stopWith(StopKind::Internal, kExitInternal, "the emulator stopped unexpectedly at " + describeAddress(uint32_t(eip)));
      break;
    }
  } catch (const std::exception& e) {
    stopWith(StopKind::Internal, kExitInternal, e.what());
  }
  s.instructions += icount;
  icount = 0;
  s.out.flush();
  if (!stopMessage.empty()) std::fprintf(stderr, "dosvm: %s\n", stopMessage.c_str());
  return exitCode;
}

void Machine::reportEngineError(uc_err err) {
  uint32_t eip = 0;
  ucCheck(uc_reg_read(uc, UC_X86_REG_EIP, &eip), "read EIP");
  switch (err) {
    case UC_ERR_INSN_INVALID:
      stopWith(StopKind::Fault, kExitFault, "invalid opcode at " + describeAddress(eip) + " in " + dosProgramPath);
      break;
    case UC_ERR_READ_UNMAPPED:
    case UC_ERR_WRITE_UNMAPPED:
    case UC_ERR_FETCH_UNMAPPED:
      stopWith(StopKind::Fault, kExitFault, "bad memory access near " + describeAddress(eip) + " in " + dosProgramPath);
      break;
    default:
      stopWith(StopKind::Internal, kExitInternal,
               std::string("the emulator stopped at ") + describeAddress(eip) + ": " + uc_strerror(err));
  }
}

void Machine::waitForInterrupt() {
  uint32_t eflags = 0;
  ucCheck(uc_reg_read(uc, UC_X86_REG_EFLAGS, &eflags), "read EFLAGS");
  if (!(eflags & kFlagInterrupt)) {
    uint32_t eip = 0;
    ucCheck(uc_reg_read(uc, UC_X86_REG_EIP, &eip), "read EIP");
    stopWith(StopKind::Fault, kExitFault, "HLT with interrupts disabled at " + describeAddress(eip - 1));
    return;
  }
  uint32_t tick = biosTicks(*this);
  while (biosTicks(*this) == tick && stop == StopKind::None) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    periodicCheck();
  }
}

void Machine::stopWith(StopKind kind, int code, std::string message) {
  if (stop != StopKind::None) return;  // the first reason wins
  stop = kind;
  exitCode = code;
  stopMessage = std::move(message);
  stopEngine();
}

// Asks the engine to stop after the current block. Called from hooks, so a
// failure is told rather than thrown.
void Machine::stopEngine() {
  if (!uc) return;
  uc_err err = uc_emu_stop(uc);
  if (err != UC_ERR_OK) std::fprintf(stderr, "dosvm: Unicorn: stop the emulation: %s\n", uc_strerror(err));
}

// Raises the timer interrupt: INT 08h when the program hooked it (its
// handler may chain to the built-in stub), else INT 1Ch. It waits while the
// program runs with interrupts disabled.
void Machine::deliverTimer() {
  readRegs();
  const Regs before = r;
  if (!(r.eflags & kFlagInterrupt) || !virtualInterrupts) return;
  timerPending = false;
  reflectTo(pmVectors[programVector[0x08] ? 0x08 : 0x1C]);
  writeRegs(before);
}

bool Machine::writable(uint32_t address, uint32_t length) const {
  auto overlaps = [&](uint32_t low, uint32_t high) { return address < high && low < uint64_t(address) + length; };
  return inRam(address, length) && !overlaps(kGdtBase, kPspBase) && !overlaps(kStackGuard, kStackGuard + 0x1000);
}

void Machine::badPointer(uint32_t address, uint32_t length) {
  char text[200];
  bool byAx = intNo == 0x31 || intNo == 0x33;  // these select their service by AX
  std::snprintf(text, sizeof text, "INT %02Xh %s=%0*Xh got a pointer %s (0x%08X, %u bytes) at ", intNo,
                byAx ? "AX" : "AH", byAx ? 4 : 2, byAx ? r.ax() : r.ah(),
                inRam(address, length) ? "to memory it may not write" : "outside memory", address, length);
  stopWith(StopKind::Fault, kExitFault, text + describeAddress(r.eip));
}

std::string Machine::describeAddress(uint32_t address) const {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08X", address);
  std::string out = text;
  const Symbol* best = nullptr;
  for (const Symbol& sym : image.symbols) {
    if (sym.address > address) break;
    best = &sym;
  }
  if (best && address < image.high) {
    std::snprintf(text, sizeof text, "+0x%X", address - best->address);
    out += " (" + best->name + (address == best->address ? "" : text) + ")";
  }
  return out;
}

void Machine::reflectTo(const FarPointer& handler) {
  r.esp -= 12;
  uint32_t frame = linear(r.ss, r.esp);
  if (!inRam(frame, 12)) return badPointer(frame, 12);
  write32(frame, r.eip);
  write32(frame + 4, r.cs);
  write32(frame + 8, r.eflags);
  r.eflags &= ~(kFlagInterrupt | 0x100);
  r.cs = handler.selector;
  r.eip = handler.offset;
}

uint32_t Machine::read32(uint32_t address) const {
  uint32_t v = 0;
  if (inRam(address, 4)) std::memcpy(&v, ram + address, 4);
  return v;
}

void Machine::write32(uint32_t address, uint32_t value) {
  if (inRam(address, 4)) std::memcpy(ram + address, &value, 4);
}

uint16_t Machine::read16(uint32_t address) const {
  uint16_t v = 0;
  if (inRam(address, 2)) std::memcpy(&v, ram + address, 2);
  return v;
}

void Machine::write16(uint32_t address, uint16_t value) {
  if (inRam(address, 2)) std::memcpy(ram + address, &value, 2);
}

uint32_t Machine::segmentBase(uint16_t selector) const {
  uint32_t index = selector & ~7u;
  if (index == 0 || index >= kGdtEntries * 8 || (selector & 4)) return 0;
  uint32_t low = read32(kGdtBase + index), high = read32(kGdtBase + index + 4);
  return (low >> 16) | ((high & 0xFF) << 16) | (high & 0xFF000000);
}

void Machine::setDescriptor(uint16_t selector, uint32_t base, uint32_t limit, uint8_t access, uint8_t flags) {
  uint32_t at = kGdtBase + (selector & ~7u);
  write32(at, (limit & 0xFFFF) | (base & 0xFFFF) << 16);
  // Marked accessed already: loading the selector then never writes to the
  // table, whose pages are read-only.
  write32(at + 4, ((base >> 16) & 0xFF) | uint32_t(access | 0x01) << 8 | (limit & 0xF0000) |
                      uint32_t(flags & 0xF) << 20 | (base & 0xFF000000));
}

bool Machine::selectorInUse(uint16_t selector) const {
  uint32_t index = selector & ~7u;
  return index != 0 && index < kGdtEntries * 8 && !(selector & 4) && (read32(kGdtBase + index + 4) & 0x8000);
}

uint16_t Machine::findFreeSelectors(uint32_t count) const {
  for (uint32_t first = kFirstFreeSel; first + count * 8 <= kGdtEntries * 8; first += 8) {
    bool free = true;
    for (uint32_t i = 0; i < count && free; i++) free = !selectorInUse(uint16_t(first + i * 8));
    if (free) return uint16_t(first);
  }
  return 0;
}

std::optional<std::string> Machine::readAsciz(uint32_t address, size_t max) const {
  std::string out;
  for (size_t i = 0; i < max; i++) {
    if (!inRam(address + uint32_t(i), 1)) return std::nullopt;
    char c = char(ram[address + i]);
    if (c == '\0') return out;
    out += c;
  }
  return std::nullopt;
}

// ---- registers of an interrupt ----

namespace {
constexpr int kRegIds[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                           UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP,
                           UC_X86_REG_EIP, UC_X86_REG_EFLAGS, UC_X86_REG_CS, UC_X86_REG_DS,
                           UC_X86_REG_ES,  UC_X86_REG_FS,  UC_X86_REG_GS,  UC_X86_REG_SS};
constexpr int kRegCount = sizeof kRegIds / sizeof kRegIds[0];
}  // namespace

void Machine::readRegs() {
  uint32_t v[kRegCount] = {};
  void* p[kRegCount];
  for (int i = 0; i < kRegCount; i++) p[i] = &v[i];
  ucCheck(uc_reg_read_batch(uc, const_cast<int*>(kRegIds), p, kRegCount), "read registers");
  r = Regs{};
  r.eax = v[0], r.ebx = v[1], r.ecx = v[2], r.edx = v[3], r.esi = v[4], r.edi = v[5], r.ebp = v[6], r.esp = v[7];
  r.eip = v[8], r.eflags = v[9];
  r.cs = uint16_t(v[10]), r.ds = uint16_t(v[11]), r.es = uint16_t(v[12]);
  r.fs = uint16_t(v[13]), r.gs = uint16_t(v[14]), r.ss = uint16_t(v[15]);
}

// Writes back what the service changed. EIP written inside the interrupt
// hook is where Unicorn 2.0.1 continues (checked by unicorn_behaviour_test).
void Machine::writeRegs(const Regs& b) {
  auto put = [&](int id, uint32_t now, uint32_t was, const char* what) {
    if (now != was) ucCheck(uc_reg_write(uc, id, &now), what);
  };
  put(UC_X86_REG_EAX, r.eax, b.eax, "write EAX");
  put(UC_X86_REG_EBX, r.ebx, b.ebx, "write EBX");
  put(UC_X86_REG_ECX, r.ecx, b.ecx, "write ECX");
  put(UC_X86_REG_EDX, r.edx, b.edx, "write EDX");
  put(UC_X86_REG_ESI, r.esi, b.esi, "write ESI");
  put(UC_X86_REG_EDI, r.edi, b.edi, "write EDI");
  put(UC_X86_REG_EBP, r.ebp, b.ebp, "write EBP");
  put(UC_X86_REG_ESP, r.esp, b.esp, "write ESP");
  put(UC_X86_REG_EFLAGS, r.eflags, b.eflags, "write EFLAGS");
  put(UC_X86_REG_DS, r.ds, b.ds, "write DS");
  put(UC_X86_REG_ES, r.es, b.es, "write ES");
  put(UC_X86_REG_FS, r.fs, b.fs, "write FS");
  put(UC_X86_REG_GS, r.gs, b.gs, "write GS");
  put(UC_X86_REG_CS, r.cs, b.cs, "write CS");
  put(UC_X86_REG_EIP, r.eip, b.eip, "write EIP");
}

void Machine::onInterrupt(uint32_t intno) {
  readRegs();
  const Regs before = r;
  intNo = uint8_t(intno);
  bool software = intno < 256 && r.eip >= 2 && inRam(r.eip - 2, 2) && ram[r.eip - 2] == 0xCD && ram[r.eip - 1] == intno;
  if (software) {
    routeInterrupt(*this);
  } else {
    reportFault(*this, intno);
  }
  if (stop == StopKind::None) writeRegs(before);
}

// ---- instruction budget, clock and timeout ----

uint16_t Machine::blockInstructions(uint32_t address, uint32_t size) {
  uint16_t* slot;
  if (address >= image.codeLow && address < image.codeHigh) {
    slot = &blockInsnsImage[address - image.codeLow];
  } else {
    slot = &blockInsnsOther[address];
  }
  if (*slot == 0) {
    uint32_t n = inRam(address, size) ? countInstructions(ram + address, size) : 1;
    *slot = uint16_t(n ? n : 1);
  }
  return *slot;
}

void Machine::onBlock(uint64_t address, uint32_t size) {
  icount += blockInstructions(uint32_t(address), size);
  if (icount >= nextCheck) periodicCheck();
}

void Machine::periodicCheck() {
  updateBiosTicks(*this);
  if (s.stdoutTerminal && !s.out.line.empty()) s.out.flush();
  if (programVector[0x08] || programVector[0x1C]) {
    uint32_t tick = biosTicks(*this);
    if (tick != lastTimerTick) lastTimerTick = tick, timerPending = true;
    if (timerPending) stopEngine();
  }
  uint64_t used = s.instructions + icount;
  if (s.opt.maxInstructions && used >= s.opt.maxInstructions) {
    stopWith(StopKind::Budget, kExitStopped,
             "the program ran out of its instruction budget (" + std::to_string(s.opt.maxInstructions) +
                 " instructions, see --max-instructions)");
    s.aborted = StopKind::Budget;
    return;
  }
  if (s.deadline && std::chrono::steady_clock::now() >= *s.deadline) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", s.opt.timeoutSeconds);
    stopWith(StopKind::Timeout, kExitStopped, std::string("the program ran out of time (--timeout ") + text + " seconds)");
    s.aborted = StopKind::Timeout;
    return;
  }
  windowPoll(*this);  // window.cpp
  nextCheck = icount + kCheckInterval;
  if (s.opt.maxInstructions && nextCheck > s.opt.maxInstructions - s.instructions)
    nextCheck = s.opt.maxInstructions - s.instructions;
}

}  // namespace dosvm
