// The machine: creates the engine (the one asked for; auto's native one
// gives way to Unicorn where it cannot run), maps the memory, builds the
// descriptor and page tables and runs the program, serving what the engine
// hands it.
#include "machine.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "gdb_target.h"
#include "insn_length.h"
#include "loader.h"
#include "services.h"
#include "trace.h"
#include "watchdog.h"
#include "window.h"

namespace dosvm {

namespace {

// How often the watchdog stops the engine to let the machine look at the
// clock, the timer and the window.
constexpr std::chrono::milliseconds kCheckPeriod{10};

// The machine whose engine is running, for the handler below.
Machine* runningMachine = nullptr;

// Should the engine abort the process on code it cannot translate (Unicorn
// 2.0 did so on FF /3 and FF /5 with a register operand), the handler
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
  uint32_t eip = m->engine->reg(Reg::Eip);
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
  engine.reset();
  if (ram) munmap(ram, ramBytes);
}

EngineConfig Machine::engineConfig() const {
  EngineConfig config;
  config.codeBufferMiB = s.opt.codeBufferMiB;
  config.countInstructions = s.opt.maxInstructions != 0;
  config.watchStops = windowIsOpen() || s.stdoutTerminal;
  if (s.opt.timeoutSeconds > 0) config.cpuSeconds = uint32_t(std::min(s.opt.timeoutSeconds, 1e6)) + 2;
  return config;
}

// The engine asked for; auto tries the native one first (start() tells
// whether it can run here).
void Machine::createEngine() {
  ramBytes = guestMemoryMiB(s.opt.memoryMiB) << 20;
  EngineConfig config = engineConfig();
  periodicStops = config.watchStops;
  engine = s.opt.engine == EngineKind::Unicorn ? makeUnicornEngine(*this, config) : makeNativeEngine(*this, config);
  ram = engine->allocateGuestMemory(ramBytes);
  mapBlock(0, ramBytes, ram, true);
}

// Auto's native engine cannot be set up here: Unicorn takes the same
// memory and blocks (nothing of the program has run yet), for this program
// and every later one of the session. The tables are built again after it
// for Unicorn's selectors.
void Machine::fallBackToUnicorn(const std::string& why) {
  engine = makeUnicornEngine(*this, engineConfig());
  for (const MappedBlock& b : mapped) engine->map(b.address, b.size, b.host, b.executable);
  s.opt.engine = EngineKind::Unicorn;
  s.engineReason = why;
}

// --verbose: one line, once a session, naming the engine that runs the
// program and why when it is not the one asked for.
void Machine::tellEngine() {
  if (!s.opt.verbose || s.engineTold) return;
  s.engineTold = true;
  std::string line = std::string("dosvm: engine: ") + (s.opt.engine == EngineKind::Unicorn ? "unicorn" : "native");
  if (!s.engineReason.empty()) line += " (" + s.engineReason + ")";
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Descriptors, page tables, vector stubs and the BIOS data area.
void Machine::buildTables() {
  setDescriptor(kCodeSel, 0, 0xFFFFF, 0x9A, 0xC);  // 4 KiB granularity, 32-bit
  setDescriptor(kDataSel, 0, 0xFFFFF, 0x92, 0xC);
  setDescriptor(kPspSel, kPspBase, 0xFF, 0x92, 0x4);
  setDescriptor(kEnvSel, kEnvBase, kEnvSize - 1, 0x92, 0x4);
  setDescriptor(kStubSel, kStubBase, 256 * 4 - 1, 0x9A, 0x4);  // 32-bit code

  // Paging: the first 4 MiB in 4 KiB pages (with the stack guard left out
  // and the machine's own tables read-only), the rest of memory in 4 MiB
  // pages, and nothing above memory; every page the program's (user).
  for (uint32_t i = 0; i < 1024; i++) {
    uint32_t page = i << 12;
    bool tables = page >= kGdtBase && page < kPspBase;
    writeTable32(kPageTableBase + i * 4, page == kStackGuard ? 0 : (page | (tables ? 0x5 : 0x7)));
  }
  writeTable32(kPageDirBase, kPageTableBase | 0x7);
  for (uint32_t i = 1; i < (ramBytes >> 22); i++) writeTable32(kPageDirBase + i * 4, (i << 22) | 0x87);

  for (uint32_t n = 0; n < 256; n++) {
    uint8_t* stub = tableSpan(kStubBase + n * 4, 4);
    stub[0] = 0xCD;  // INT n: the built-in service
    stub[1] = uint8_t(n);
    stub[2] = 0xCF;  // IRETD
    stub[3] = 0x90;
    pmVectors[n] = builtInVector(uint8_t(n));
  }

  write8(kBdaBase + 0x49, 3);               // video mode
  write16(kBdaBase + 0x4A, 80);             // columns
  write16(kBdaBase + 0x4C, 4000);           // page size
  write16(kBdaBase + 0x63, 0x3D4);          // CRTC port
  write8(kBdaBase + 0x84, 24);              // rows - 1
  write16(kBdaBase + 0x85, 16);             // character height
  setBiosTicks(*this);
  screenReset(*this);

  CpuStart cpu;
  cpu.tableBase = kGdtBase, cpu.tableLimit = kGdtEntries * 8 - 1, cpu.systemBase = kSystemBase;
  cpu.pageDirectory = kPageDirBase;
  cpu.codeSelector = sel(kCodeSel), cpu.dataSelector = sel(kDataSel);
  cpu.esp = kStackTop, cpu.eflags = 0x202;
  engine->start(cpu);
}

// The PSP with the command tail, and the environment with the program path.
void Machine::buildProcessData() {
  uint8_t* psp = writeSpan(kPspBase, 0x100);
  psp[0] = 0xCD;
  psp[1] = 0x20;
  write16(kPspBase + 2, 0xA000);
  write16(kPspBase + 0x2C, sel(kEnvSel));
  std::string tail;
  for (const std::string& a : arguments) tail += " " + a;
  if (commandTail) tail = *commandTail;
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
  std::memcpy(writeSpan(kEnvBase, kEnvSize), env.data(), env.size());
}

int Machine::run() {
  static const bool abortHandled = [] {
    struct sigaction sa {};
    sa.sa_handler = onEngineAbort;
    return sigaction(SIGABRT, &sa, nullptr) == 0;
  }();
  (void)abortHandled;
  // The outermost machine keeps the watchdog; a SHELL child shares it.
  std::optional<Watchdog> watchdog;
  try {
    createEngine();
    std::string error = loadImage(*this);
    if (!error.empty()) {
      stopMessage = error;  // also shown by a held window
      std::fprintf(stderr, "dosvm: %s\n", escapeGuestText(error).c_str());
      return kExitNoInput;
    }
    vgaAttach(*this);  // frame buffers and palette
    try {
      buildTables();  // starts the engine
    } catch (const EngineUnavailable& e) {
      if (s.opt.engine != EngineKind::Auto) throw;
      fallBackToUnicorn(e.what());
      buildTables();
    }
    tellEngine();
    buildProcessData();
    openStandardHandles(*this);
    mouse.x = s.opt.mouseX, mouse.y = s.opt.mouseY, mouse.buttons = s.opt.mouseButtons;
    if (parent) {  // a program started by SHELL sees its parent's screen
      std::memcpy(writeSpan(kTextBase, 4000), parent->readSpan(kTextBase, 4000), 4000);
      video = parent->video;
      vgaHandOver(*this, *parent);  // vga_device.cpp: the graphics mode and frame
      screenSetCursor(*this, video.row, video.col);
    }
    uint32_t heapStart = (image.high + 0xFFF) & ~0xFFFu;
    heap.reset(heapStart, ramBytes, 16);
    dosHeap.reset(kDosMemBase, kDosMemEnd, 16);
    engine->writeReg(Reg::Eip, image.entry);
    if (s.opt.gdbPort >= 0 && !parent) {
      std::string why = debuggerAttach(*this, s.opt.gdbPort);
      if (!why.empty()) {
        std::fprintf(stderr, "dosvm: %s\n", why.c_str());
        return kExitNoDebugger;
      }
    }

    if (!s.watchdog) s.watchdog = &watchdog.emplace(kCheckPeriod);
    for (;;) {
      if (timerPending) deliverTimer();
      if (budgetSpent()) break;
      RunResult res = runEngine();
      if (stop != StopKind::None) break;
      if (res.end == RunEnd::Abandoned) {  // only at the deadline
        if (!deadlinePassed()) stopWith(StopKind::Internal, kExitInternal, "the emulator was stopped before the deadline");
        break;
      }
      if (res.end != RunEnd::Stopped && res.end != RunEnd::Halted) {
        reportRunEnd(res);
        break;
      }
      periodicCheck();
      if (stop != StopKind::None || budgetSpent()) break;
      if (res.end == RunEnd::Halted) {
        waitForInterrupt();  // HLT: wait for the next timer tick
        if (stop != StopKind::None) break;
      }
    }
  } catch (const std::exception& e) {
    stopWith(StopKind::Internal, kExitInternal, e.what());
  }
  if (watchdog) s.watchdog = nullptr;
  if (debugger) debuggerRunEnded(*this);
  if (engine) settleInstructions();
  s.out.flush();
  // Output that could not be written fails the run, also one the program
  // ended itself; dosvm's other stops keep their own code.
  if (s.out.error && (stop == StopKind::None || stop == StopKind::Exit)) {
    stop = StopKind::None;
    outputWritten(*this);
  }
  if (!stopMessage.empty()) std::fprintf(stderr, "dosvm: %s\n", escapeGuestText(stopMessage).c_str());
  return exitCode;
}

// Runs the engine until it stops, as the machine whose code runs now (for
// the watchdog and the abort handler).
RunResult Machine::runEngine() {
  uint64_t limit = 0;
  if (s.opt.maxInstructions) limit = s.opt.maxInstructions - s.instructions;
  // Put back when the run ends, also by an exception: a SHELL child runs
  // inside its parent's run, and the watchdog must never keep an engine
  // that is gone.
  struct Running {
    Machine& m;
    Machine* outer = runningMachine;
    Watched* outerWatched = m.s.watchdog->watch(&m);
    explicit Running(Machine& machine) : m(machine) { runningMachine = &m; }
    ~Running() {
      m.s.watchdog->watch(outerWatched);
      runningMachine = outer;
    }
  } running(*this);
  return engine->run(limit);
}

void Machine::settleInstructions() { s.instructions += engine->takeExecuted(); }

// A fault the guest code made that the engine could not hand to the
// machine as a processor exception.
void Machine::reportRunEnd(const RunResult& res) {
  uint32_t eip = engine->reg(Reg::Eip);
  char text[64];
  switch (res.end) {
    case RunEnd::InvalidOpcode:
      faultException = 6;
      stopWith(StopKind::Fault, kExitFault, "invalid opcode at " + describeAddress(eip) + " in " + dosProgramPath);
      break;
    case RunEnd::BadAccess:  // address 0 (always memory): not known
      faultException = 14;
      if (res.address == eip) {
        std::snprintf(text, sizeof text, "jump to an address outside memory (0x%08X)", eip);
        stopWith(StopKind::Fault, kExitFault, text);
        break;
      }
      if (res.address) std::snprintf(text, sizeof text, "bad memory access to 0x%08X", res.address);
      stopWith(StopKind::Fault, kExitFault,
               std::string(res.address ? text : "bad memory access") + " at " + describeAddress(eip) + " in " + dosProgramPath);
      break;
    case RunEnd::Forbidden:
      stopWith(StopKind::Fault, kExitFault, "the program " + res.detail + " in " + dosProgramPath);
      break;
    default:
      stopWith(StopKind::Internal, kExitInternal,
               "the emulator stopped at " + describeAddress(eip) + ": " + res.detail);
  }
}

void Machine::waitForInterrupt() {
  uint32_t eflags = engine->reg(Reg::Eflags);
  if (!(eflags & kFlagInterrupt)) {
    uint32_t eip = engine->reg(Reg::Eip);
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

void Machine::stopEngine() {
  if (engine) engine->stop();
}

// Raises the timer interrupt: INT 08h when the program hooked it (its
// handler may chain to the built-in stub), else INT 1Ch. It waits while the
// program runs with interrupts disabled.
void Machine::deliverTimer() {
  readRegs();
  const Regs before = r;
  if (!(r.eflags & kFlagInterrupt) || !virtualInterrupts) return;
  timerPending = false;
  reflectTo(pmVectors[programVector[0x08] ? 0x08 : 0x1C], "the timer interrupt");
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

// The entries of the source that stubit puts among the symbols begin with
// '#', which no label can: "#N" (line N), "#file NAME" (the file of the
// lines from there on), "#sub NAME", "#sub" (the end of the compiled code).
std::string Machine::describeAddress(uint32_t address) const {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08X", address);
  std::string out = text;
  const Symbol* best = nullptr;
  for (const Symbol& sym : image.symbols) {
    if (sym.address > address) break;
    if (sym.name.empty() || sym.name[0] != '#') best = &sym;
  }
  if (best && address < image.high) {
    std::snprintf(text, sizeof text, "+0x%X", address - best->address);
    std::string source = sourceOf(address);
    out += " (" + best->name + (address == best->address ? "" : text) + (source.empty() ? "" : "; " + source) + ")";
  }
  return out;
}

std::string Machine::sourceOf(uint32_t address) const {
  const Symbol *line = nullptr, *file = nullptr, *sub = nullptr;
  for (const Symbol& sym : image.symbols) {
    if (sym.address > address) break;
    if (sym.name.size() < 2 || sym.name[0] != '#') continue;
    if (std::isdigit(static_cast<unsigned char>(sym.name[1]))) line = &sym;
    if (sym.name.rfind("#file ", 0) == 0) file = &sym;
    if (sym.name.rfind("#sub", 0) == 0) sub = &sym;
  }
  if (!line || !file || (sub && sub->name == "#sub")) return "";  // before the first line, or in the library
  return "line " + line->name.substr(1) + " of " + file->name.substr(6) + ", in " +
         (sub ? "SUB " + sub->name.substr(5) : std::string("the main program"));
}

std::string Machine::callingLine() const {
  uint32_t esp = linear(r.ss, r.esp);
  auto at = [this](uint32_t address, uint32_t length) -> const uint8_t* {
    return inRam(address, length) ? ram + address : nullptr;
  };
  for (uint32_t i = 0; i < 64; i++) {
    const uint8_t* p = at(esp + 4 * i, 4);
    if (!p) break;
    uint32_t back;
    std::memcpy(&back, p, 4);
    const uint8_t* call = at(back - 5, 5);  // CALL NEAR rel32 before the return address
    if (!call || call[0] != 0xE8) continue;
    std::string source = sourceOf(back - 5);
    if (!source.empty()) return source;
  }
  return "";
}

// The frame is written as the processor would: never into the page kept
// unmapped under the stack, nor into the machine's own tables, nor outside
// memory; each is reported as what it is, naming `what` was delivered.
void Machine::reflectTo(const FarPointer& handler, const std::string& what) {
  r.esp -= 12;
  uint32_t frame = linear(r.ss, r.esp);
  if (!writable(frame, 12)) return frameRefused(frame, 12, what);
  write32(frame, r.eip);
  write32(frame + 4, r.cs);
  write32(frame + 8, r.eflags);
  r.eflags &= ~(kFlagInterrupt | 0x100);
  r.cs = handler.selector;
  r.eip = handler.offset;
}

void Machine::frameRefused(uint32_t frame, uint32_t length, const std::string& what) {
  char text[96] = "stack overflow at ";
  if (!inRam(frame, length))
    std::snprintf(text, sizeof text, "the frame of %s lies outside memory (0x%08X) at ", what.c_str(), frame);
  else if (frame >= kStackGuard + 0x1000 || frame + length <= kStackGuard)
    std::snprintf(text, sizeof text, "write to the machine's own tables (0x%08X) at ", frame);
  stopWith(StopKind::Fault, kExitFault, text + describeAddress(r.eip) + " in " + dosProgramPath);
}

uint8_t Machine::read8(uint32_t address) const {
  const uint8_t* p = readSpan(address, 1);
  return p ? *p : 0;
}

uint16_t Machine::read16(uint32_t address) const {
  uint16_t v = 0;
  if (const uint8_t* p = readSpan(address, 2)) std::memcpy(&v, p, 2);
  return v;
}

uint32_t Machine::read32(uint32_t address) const {
  uint32_t v = 0;
  if (const uint8_t* p = readSpan(address, 4)) std::memcpy(&v, p, 4);
  return v;
}

bool Machine::write8(uint32_t address, uint8_t value) {
  uint8_t* p = writeSpan(address, 1);
  if (p) *p = value;
  return p;
}

bool Machine::write16(uint32_t address, uint16_t value) {
  uint8_t* p = writeSpan(address, 2);
  if (p) std::memcpy(p, &value, 2);
  return p;
}

bool Machine::write32(uint32_t address, uint32_t value) {
  uint8_t* p = writeSpan(address, 4);
  if (p) std::memcpy(p, &value, 4);
  return p;
}

// The machine's own tables: only the range from the descriptor table to the
// PSP, and a bug of the machine (never the program's doing) when outside.
uint8_t* Machine::tableSpan(uint32_t address, uint32_t length) {
  if (address < kGdtBase || address > kPspBase || length > kPspBase - address || !inRam(address, length))
    throw std::logic_error("the machine wrote outside its own tables");
  return ram + address;
}

void Machine::writeTable32(uint32_t address, uint32_t value) { std::memcpy(tableSpan(address, 4), &value, 4); }

uint32_t Machine::segmentBase(uint16_t selector) const {
  uint32_t index = selector & ~7u;
  if (index == 0 || index >= kGdtEntries * 8 || (selector & 4) != (kSelectorBits & 4)) return 0;
  uint32_t low = read32(kGdtBase + index), high = read32(kGdtBase + index + 4);
  return (low >> 16) | ((high & 0xFF) << 16) | (high & 0xFF000000);
}

void Machine::setDescriptor(uint16_t selector, uint32_t base, uint32_t limit, uint8_t access, uint8_t flags) {
  uint32_t at = kGdtBase + (selector & ~7u);
  writeTable32(at, (limit & 0xFFFF) | (base & 0xFFFF) << 16);
  // Privilege 3, the program's; marked accessed already: loading the
  // selector then never writes to the table, whose pages are read-only.
  writeTable32(at + 4, ((base >> 16) & 0xFF) | uint32_t(access | 0x61) << 8 | (limit & 0xF0000) |
                      uint32_t(flags & 0xF) << 20 | (base & 0xFF000000));
}

bool Machine::selectorInUse(uint16_t selector) const {
  uint32_t index = selector & ~7u;
  return index != 0 && index < kGdtEntries * 8 && (selector & 4) == (kSelectorBits & 4) &&
         (read32(kGdtBase + index + 4) & 0x8000);
}

bool Machine::codeSelector(uint16_t selector) const {
  return (selector & 3) == (kSelectorBits & 3) && selectorInUse(selector) &&
         (read32(kGdtBase + (selector & ~7u) + 4) & 0x9800) == 0x9800;
}

uint16_t Machine::findFreeSelectors(uint32_t count) const {
  for (uint32_t first = kFirstFreeSel; first + count * 8 <= kGdtEntries * 8; first += 8) {
    bool free = true;
    for (uint32_t i = 0; i < count && free; i++) free = !selectorInUse(sel(uint16_t(first + i * 8)));
    if (free) return sel(uint16_t(first));
  }
  return 0;
}

std::optional<std::string> Machine::readAsciz(uint32_t address, size_t max) const {
  std::string out;
  for (size_t i = 0; i < max; i++) {
    const uint8_t* p = readSpan(address + uint32_t(i), 1);
    if (!p) return std::nullopt;
    char c = char(*p);
    if (c == '\0') return out;
    out += c;
  }
  return std::nullopt;
}

// ---- registers of an interrupt ----

void Machine::readRegs() {
  uint32_t v[kRegBatch];
  engine->readRegs(v);
  r = Regs{};
  r.eax = v[0], r.ebx = v[1], r.ecx = v[2], r.edx = v[3], r.esi = v[4], r.edi = v[5], r.ebp = v[6], r.esp = v[7];
  r.eip = v[8], r.eflags = v[9];
  r.cs = uint16_t(v[10]), r.ds = uint16_t(v[11]), r.es = uint16_t(v[12]);
  r.fs = uint16_t(v[13]), r.gs = uint16_t(v[14]), r.ss = uint16_t(v[15]);
}

// Writes back what the service changed. EIP written inside the interrupt
// hook is where the engine continues (checked by unicorn_behaviour_test).
void Machine::writeRegs(const Regs& b) {
  auto put = [&](Reg id, uint32_t now, uint32_t was) {
    if (now != was) engine->writeReg(id, now);
  };
  put(Reg::Eax, r.eax, b.eax);
  put(Reg::Ebx, r.ebx, b.ebx);
  put(Reg::Ecx, r.ecx, b.ecx);
  put(Reg::Edx, r.edx, b.edx);
  put(Reg::Esi, r.esi, b.esi);
  put(Reg::Edi, r.edi, b.edi);
  put(Reg::Ebp, r.ebp, b.ebp);
  put(Reg::Esp, r.esp, b.esp);
  put(Reg::Eflags, r.eflags, b.eflags);
  put(Reg::Ds, r.ds, b.ds);
  put(Reg::Es, r.es, b.es);
  put(Reg::Fs, r.fs, b.fs);
  put(Reg::Gs, r.gs, b.gs);
  put(Reg::Cs, r.cs, b.cs);
  put(Reg::Eip, r.eip, b.eip);
}

void Machine::onInterrupt(uint32_t intno) {
  readRegs();
  const Regs before = r;
  intNo = uint8_t(intno);
  routeInterrupt(*this);
  if (stop == StopKind::None) writeRegs(before);
  watchTimerHandler();
}

void Machine::onException(uint32_t vector) {
  readRegs();
  intNo = uint8_t(vector);
  reportFault(*this, vector);
}

void Machine::watchTimerHandler() {
  // A timer handler of the program wants the timer interrupt: from now on
  // the watchdog stops the engine for it.
  if (!periodicStops && (programVector[0x08] || programVector[0x1C])) {
    periodicStops = true;
    engine->watchStops();
    stopEngine();
  }
}

// ---- instruction budget, clock and timeout ----

// On the watchdog's thread: the BIOS clock in memory moves as the timer
// interrupt would move it (a program may wait for it in a loop), then the
// engine is stopped for the run loop's work, or abandoned at the deadline.
void Machine::onWatchdog() {
  updateBiosTicks(*this);
  if (s.deadline && std::chrono::steady_clock::now() >= *s.deadline) {
    engine->abandon();
  } else if (periodicStops) {
    engine->stop();
  }
}

bool Machine::budgetSpent() {
  if (!s.opt.maxInstructions || s.instructions + engine->executed() < s.opt.maxInstructions) return false;
  stopWith(StopKind::Budget, kExitStopped,
           "the program ran out of its instruction budget (" + std::to_string(s.opt.maxInstructions) +
               " instructions, see --max-instructions)");
  s.aborted = StopKind::Budget;
  return true;
}

bool Machine::deadlinePassed() {
  if (!s.deadline || std::chrono::steady_clock::now() < *s.deadline) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%g", s.opt.timeoutSeconds);
  stopWith(StopKind::Timeout, kExitStopped, std::string("the program ran out of time (--timeout ") + text + " seconds)");
  s.aborted = StopKind::Timeout;
  return true;
}

// Between two runs of the engine: the clock, the timer interrupt, the
// output a person watches, the deadline and the window.
void Machine::periodicCheck() {
  updateBiosTicks(*this);
  if (s.stdoutTerminal && !s.out.line.empty()) s.out.flush();
  if (!outputWritten(*this)) return;
  if (programVector[0x08] || programVector[0x1C]) {
    uint32_t tick = biosTicks(*this);
    if (!timerRunning) {
      timerRunning = true, lastTimerTick = tick;  // the first interrupt comes with the next tick
    } else if (tick != lastTimerTick) {
      lastTimerTick = tick, timerPending = true;
    }
  } else {
    timerRunning = false;
  }
  if (deadlinePassed()) return;
  windowPoll(*this);  // window.cpp
}

}  // namespace dosvm
