// The state of one dosvm run, kept in two visible structs:
//   Session - what a program and the programs it starts with SHELL share:
//             the options, the confinement root, the keystrokes still to come,
//             the standard output stream and the time and instruction budgets.
//   Machine - one emulated PC running one program: its engine (Unicorn or
//             native, engines/engine.h) and its memory, the registers of the
//             interrupt being served, and the state of every emulated
//             service and device.
// Services are free functions `void name(Machine&)` in one file per service
// or device; they read and write `Machine::r` and the guest memory.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "exe_format.h"
#include "watchdog.h"

// Graphics, timer and mouse-script devices (their own files).
#include "root_paths.h"
#include "mouse_script.h"
#include "terminal_text.h"
#include "timer.h"
#include "vga_device.h"

namespace dosvm {

// ---- The memory map (linear addresses; every segment is flat, base 0) ----
constexpr uint32_t kBdaBase = 0x00000400;        // BIOS data area (0x46C: timer ticks)
constexpr uint32_t kGdtBase = 0x00001000;        // global descriptor table, 512 entries
constexpr uint32_t kGdtEntries = 512;
constexpr uint32_t kPageDirBase = 0x00002000;    // page directory
constexpr uint32_t kPageTableBase = 0x00003000;  // page table for the first 4 MiB
constexpr uint32_t kStubBase = 0x00004000;       // 256 built-in vector stubs, 4 bytes each
constexpr uint32_t kSystemBase = 0x00004400;     // the engine's own system tables (engine.h)
constexpr uint32_t kPspBase = 0x00005000;        // program segment prefix (256 bytes)
constexpr uint32_t kEnvBase = 0x00005100;        // environment block
constexpr uint32_t kEnvSize = 0x00000F00;
constexpr uint32_t kDosMemBase = 0x00010000;     // conventional memory for DPMI 0100h
constexpr uint32_t kDosMemEnd = 0x000A0000;
constexpr uint32_t kVgaBase = 0x000A0000;        // graphics memory
constexpr uint32_t kTextBase = 0x000B8000;       // 80x25 text screen, character and attribute
constexpr uint32_t kStackGuard = 0x00100000;     // one page kept unmapped under the stack
constexpr uint32_t kStackTop = 0x00400000;       // initial ESP
constexpr uint32_t kImageBase = 0x00400000;      // where stubit links every program
constexpr uint32_t kDefaultMemoryMiB = 64;
// Guest memory of --memory MIB: whole 4 MiB pages, in MiB.
constexpr uint32_t guestMemoryMiB(uint32_t mib) { return (mib + 3) / 4 * 4; }
constexpr double kDefaultTimeoutSeconds = 600;   // --timeout when none is given
constexpr uint64_t kNoLimit = UINT64_MAX;        // a limit given as "none"

// ---- Selectors of the global descriptor table ----
constexpr uint16_t kCodeSel = 0x08;  // 32-bit code, base 0, 4 GiB
constexpr uint16_t kDataSel = 0x10;  // 32-bit data, base 0, 4 GiB
constexpr uint16_t kPspSel = 0x18;   // data, base kPspBase, 256 bytes
constexpr uint16_t kEnvSel = 0x20;   // data, base kEnvBase
constexpr uint16_t kRealDsSel = 0x28; // DPMI 0300h: the real-mode DS of the call
constexpr uint16_t kRealEsSel = 0x30; // DPMI 0300h: the real-mode ES of the call
constexpr uint16_t kStubSel = 0x38;   // code, base kStubBase: the built-in vectors' stubs
constexpr uint16_t kFirstFreeSel = 0x40;

// ---- Exit codes of dosvm itself (a program's own exit code passes through) ----
constexpr int kExitUsage = 64;     // bad command line
constexpr int kExitNoInput = 66;   // the program cannot be loaded
constexpr int kExitInternal = 70;  // the emulator failed
constexpr int kExitStopped = 124;  // timeout or instruction budget
constexpr int kExitFault = 125;    // processor fault or bad pointer
constexpr int kExitCantCreate = 73;  // --png or --window-shot could not be written
constexpr int kExitNoDebugger = 69;  // --gdb: no debugger could be attached
constexpr int kExitLimit = 123;    // a limit of the sandbox was reached (disk, files, memory, SHELL depth)
constexpr int kExitOutput = 74;    // the standard output or a file could not be written (full disk, closed)

// What runs the guest's code: the Unicorn emulator, or the processor
// itself in a confined child process (engines/native/); Auto: native where
// it can be set up, else Unicorn.
enum class EngineKind { Auto, Unicorn, Native };

struct Options {
  std::string program;                // host path of PROGRAM.EXE
  std::vector<std::string> arguments; // what follows it
  std::string root;                   // --root, "" = the program's directory
  bool screen = false;                // --screen
  bool allowHostShell = false;        // --allow-host-shell
  std::optional<std::string> keys;    // --keys, escapes already decoded
  double timeoutSeconds = kDefaultTimeoutSeconds;  // --timeout, 0 = none
  uint64_t maxInstructions = 0;       // --max-instructions, 0 = none
  uint32_t codeBufferMiB = 32;        // --code-buffer: memory for translated code
  EngineKind engine = EngineKind::Auto;  // --engine
  bool verbose = false;               // --verbose: say which engine runs the program
  TextOutput textOutput = TextOutput::Auto;  // --output-text: the program's text as it is, or in UTF-8
  uint32_t memoryMiB = kDefaultMemoryMiB;         // --memory
  int mouseX = 320, mouseY = 100, mouseButtons = 0;  // --mouse
  // Graphics options
  std::vector<MouseStep> mouseScript;  // --mouse with more than one state
  std::string png;                     // --png FILE: the final screen
  std::string windowShot;              // --window-shot FILE: the window at exit
  int window = -1;                     // --window 1, --no-window 0, -1 when a display and a terminal exist
  int gdbPort = -1;                    // --gdb PORT: wait for gdb on 127.0.0.1:PORT (0: a free port), -1: none
  bool hold = false;                   // --hold: the window stays at the end until a key
  // Sandbox limits of the whole run, SHELL children included (kNoLimit: none)
  uint64_t maxDiskBytes = 1ull << 30;  // --max-disk-bytes: bytes written to files
  uint64_t maxFiles = 4096;            // --max-files: files and directories created
  uint64_t maxShellDepth = 8;          // --max-shell-depth: programs running inside one another
  uint64_t maxMemoryTotalMiB = 4096;   // --max-memory-total: guest memory of all machines alive at once
};

// The standard output stream: what the program prints, in order, LF ended.
// The line being printed is held back until its end (or until the program
// waits for a key or ends), so that a backspace can take back a character;
// a line longer than kHeldLineMax goes out in parts.
constexpr size_t kHeldLineMax = 16 * 1024;
// The first write that fails (a full disk, a closed descriptor) is kept in
// `error` and nothing more is written; the machine then ends the run.
struct OutputStream {
  std::string line;        // characters of the current line not yet written
  bool pendingCR = false;  // a CR that may be followed by LF
  bool lineOpen = false;   // characters printed since the last line end
  int error = 0;           // errno of the first failed write, 0 while all went out
  bool translate = false;  // written as a PC screen shows it (terminal_text.h), else as it is
  bool terminal = false;   // stdout is a terminal: BEL rings it
  void put(uint8_t ch);
  void newline();
  void flush();            // writes the held-back part of the line
  void finishLine();       // ends an open line (before --screen)
  // Writes to stdout, noting a failure; the program's text is translated
  // when `translate` is set, dosvm's own (programText false) never.
  void emit(const char* bytes, size_t size, bool programText = true);
};

enum class StopKind { None, Exit, Fault, Timeout, Budget, Internal, Limit, Output };

struct Session {
  Options opt;
  ConfinedRoot root;                 // the confinement root: canonical path and directory descriptor
  std::deque<uint16_t> keys;         // scan code << 8 | ASCII, from --keys
  bool stdinTerminal = false;        // keys come from the terminal
  bool stdoutTerminal = false;       // a person watches the output as it comes
  bool translateErrors = false;      // the program's handle 2 as a PC screen shows it (terminal_text.h)
  bool errorPendingCR = false;       // handle 2's last character was a CR (written as a line end)
  OutputStream out;
  std::chrono::steady_clock::time_point started;
  uint32_t ticksAtStart = 0;         // BIOS ticks since midnight when dosvm started
  std::optional<std::chrono::steady_clock::time_point> deadline;
  uint64_t instructions = 0;         // executed so far, by every machine (counted with a budget only)
  Watchdog* watchdog = nullptr;       // looks at the running machine now and then (watchdog.h)
  StopKind aborted = StopKind::None; // a child ran out of time or budget
  int depth = 0;                     // SHELL nesting
  size_t mouseNext = 0;              // the next state of the --mouse script
  int mouseReads = 0;                // position reads it has answered
  // What the run has used of its sandbox limits (limits.cpp)
  uint64_t bytesWritten = 0;         // to files, by every machine
  uint64_t filesCreated = 0;         // files and directories
  // Why the engine is not the one asked for ("" when it is), and whether
  // --verbose has told which engine runs
  std::string engineReason;
  bool engineTold = false;
};

// Registers of the interrupt being served (read once, written back once).
struct Regs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
  uint32_t eip = 0, eflags = 0;
  uint16_t cs = 0, ds = 0, es = 0, fs = 0, gs = 0, ss = 0;

  uint8_t al() const { return eax & 0xFF; }
  uint8_t ah() const { return (eax >> 8) & 0xFF; }
  uint8_t bl() const { return ebx & 0xFF; }
  uint8_t bh() const { return (ebx >> 8) & 0xFF; }
  uint8_t cl() const { return ecx & 0xFF; }
  uint8_t ch() const { return (ecx >> 8) & 0xFF; }
  uint8_t dl() const { return edx & 0xFF; }
  uint8_t dh() const { return (edx >> 8) & 0xFF; }
  uint16_t ax() const { return eax & 0xFFFF; }
  uint16_t bx() const { return ebx & 0xFFFF; }
  uint16_t cx() const { return ecx & 0xFFFF; }
  uint16_t dx() const { return edx & 0xFFFF; }
  uint16_t si() const { return esi & 0xFFFF; }
  uint16_t di() const { return edi & 0xFFFF; }
  static void set8lo(uint32_t& r, uint8_t v) { r = (r & ~0xFFu) | v; }
  static void set8hi(uint32_t& r, uint8_t v) { r = (r & ~0xFF00u) | (uint32_t(v) << 8); }
  static void set16(uint32_t& r, uint16_t v) { r = (r & ~0xFFFFu) | v; }
  void setAl(uint8_t v) { set8lo(eax, v); }
  void setAh(uint8_t v) { set8hi(eax, v); }
  void setBl(uint8_t v) { set8lo(ebx, v); }
  void setBh(uint8_t v) { set8hi(ebx, v); }
  void setCl(uint8_t v) { set8lo(ecx, v); }
  void setCh(uint8_t v) { set8hi(ecx, v); }
  void setDl(uint8_t v) { set8lo(edx, v); }
  void setDh(uint8_t v) { set8hi(edx, v); }
  void setAx(uint16_t v) { set16(eax, v); }
  void setBx(uint16_t v) { set16(ebx, v); }
  void setCx(uint16_t v) { set16(ecx, v); }
  void setDx(uint16_t v) { set16(edx, v); }
  void setSi(uint16_t v) { set16(esi, v); }
  void setDi(uint16_t v) { set16(edi, v); }
};

constexpr uint32_t kFlagCarry = 0x0001;
constexpr uint32_t kFlagZero = 0x0040;
constexpr uint32_t kFlagInterrupt = 0x0200;

using Symbol = exe::Symbol;  // an address and its label (exe_format.h)

// What the loader found in the executable.
struct Image {
  uint32_t entry = 0;
  uint32_t low = 0, high = 0;     // lowest and highest+1 loaded address
  uint32_t codeLow = 0, codeHigh = 0;  // the same for the executable segments
  std::vector<Symbol> symbols;    // sorted by address
};

struct FarPointer {
  uint16_t selector = 0;
  uint32_t offset = 0;
};

struct MemoryBlock {
  uint32_t address;
  uint32_t size;
};

// A first-fit allocator over a range of guest memory (DPMI blocks, DOS memory).
struct Heap {
  uint32_t begin = 0, end = 0, granule = 16;
  std::map<uint32_t, uint32_t> freeList;  // address -> size
  void reset(uint32_t b, uint32_t e, uint32_t g);
  std::optional<uint32_t> allocate(uint32_t size);
  void release(uint32_t address, uint32_t size);
  bool growInPlace(uint32_t address, uint32_t oldSize, uint32_t newSize);
  uint32_t largestFree() const;
  uint32_t totalFree() const;
  // Whether a block of `size` bytes could ever fit; sizes that do not are
  // refused before rounding, so rounding never wraps.
  bool couldFit(uint32_t size) const { return end > begin && size <= end - begin; }
  uint32_t roundUp(uint32_t size) const { return uint32_t((uint64_t(size) + granule - 1) / granule * granule); }
};

struct VideoState {
  uint8_t mode = 3;
  uint8_t row = 0, col = 0;           // cursor (page 0), mirrored in the BIOS data area
  uint16_t cursorShape = 0x0607;
  bool scrolledSinceMove = false;     // a scroll happened since the last cursor move
  std::array<uint8_t, 768> dac{};     // VGA palette, 6 bits per component
  uint8_t dacWriteIndex = 0, dacReadIndex = 0, dacComponent = 0;
  uint8_t crtcIndex = 0;
  uint16_t crtcCursor = 0;            // CRTC registers 0Eh/0Fh
};

struct MouseState {
  int x = 320, y = 100, buttons = 0;
  int visible = -1;                   // show/hide counter; shown when 0
  int minX = 0, maxX = 639, minY = 0, maxY = 199;
};

struct PortState {
  uint8_t lastScan = 0;               // port 60h
  uint8_t speaker = 0;                // port 61h
  uint8_t cmosIndex = 0;              // port 70h
  uint8_t pitMode = 0;                // port 43h
  uint16_t pitLatch = 0;
  bool pitLatched = false, pitLowByteNext = true;
};

struct Debugger;  // an attached gdb (gdb_target.cpp)

class Machine final : public EngineClient, public Watched {
 public:
  Machine(Session& session, std::string hostProgram, std::vector<std::string> arguments);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Loads the program, runs it to its end and answers dosvm's exit code.
  int run();

  // ---- used by services ----
  Session& s;
  Regs r;                              // registers of the interrupt being served
  uint8_t intNo = 0;                   // the interrupt being served

  std::unique_ptr<Engine> engine;      // runs the guest code (engine.h)
  // The watchdog stops the engine every time it looks (else only at the
  // deadline): a window, a terminal or a timer handler of the program
  // wants the run loop's periodic work.
  std::atomic<bool> periodicStops{false};
  // The size of guest memory in bytes, fixed when the memory is made.
  uint32_t ramSize() const { return ramBytes; }
  // Guest memory made elsewhere (`size` bytes, zero-filled, unmapped by the
  // machine): for a machine that runs no engine, such as the loader's tests.
  void adoptMemory(uint8_t* host, uint32_t size) { ram = host, ramBytes = size; }
  void mapBlock(uint32_t address, uint32_t size, uint8_t* host, bool executable) {
    engine->map(address, size, host, executable);
    mapped.push_back({address, size, host, executable});
  }

  std::string hostProgram;             // host path of the program
  std::string dosProgramPath;          // the program's path as the program sees it
  std::vector<std::string> arguments;
  std::optional<std::string> commandTail;  // SHELL: the tail as its parent gave it (else the arguments, joined)
  Image image;
  Machine* parent = nullptr;           // the machine whose SHELL started this one

  // Why the run stopped.
  StopKind stop = StopKind::None;
  int exitCode = 0;
  std::string stopMessage;
  int faultException = -1;             // the processor exception of a Fault stop, -1: a bad access
  std::shared_ptr<Debugger> debugger;  // --gdb (gdb_target.cpp)

  // DOS
  std::vector<std::string> cwd;        // current directory, components below the root
  std::vector<int> handles;            // DOS handle -> host fd (-1 free, -2 console device)
  uint32_t dta = kPspBase + 0x80;
  uint16_t childReturnCode = 0;
  int pendingScan = -1;                // scan code of an extended key, for the next DOS read
  std::array<bool, 256> warned{};      // "not emulated" warnings already given (INT 21h)

  // DPMI
  Heap heap;                           // extended memory above the program
  Heap dosHeap;                        // conventional memory
  std::map<uint32_t, MemoryBlock> blocks;     // DPMI handle -> block
  std::map<uint16_t, MemoryBlock> dosBlocks;  // selector -> DOS block
  uint32_t nextHandle = 0x00010001;
  std::array<FarPointer, 256> pmVectors{};
  std::array<bool, 256> programVector{};      // the program installed vector n
  std::array<uint32_t, 256> rmVectors{};
  std::array<FarPointer, 32> exceptionHandlers{};
  bool virtualInterrupts = true;

  // The timer interrupt, raised 18.2 times a second once the program has
  // installed a handler for INT 08h or INT 1Ch.
  uint32_t lastTimerTick = 0;
  bool timerRunning = false;           // a handler is installed and lastTimerTick counts
  bool timerPending = false;

  // Devices
  VideoState video;
  MouseState mouse;
  PortState ports;
  VgaDevice vga;                       // vga_device.cpp

  // ---- Guest memory: the only ways to it ----
  // Reading: a range inside memory (nullptr outside). Writing: a range a
  // service may write for the program, inside memory and clear of the
  // machine's own tables (descriptor table, page tables, vector stubs,
  // read-only to the program) and of the stack guard page (nullptr else).
  // write8/16/32 answer false, writing nothing, where writeSpan refuses.
  // The machine's own tables change only through writeTable32 (and the
  // machine's private tableSpan), which reach nothing else.
  int simulateDepth = 0;               // DPMI 0300h calls being served, one inside another
  bool inRam(uint32_t address, uint32_t length) const {
    return address <= ramBytes && length <= ramBytes - address;
  }
  bool writable(uint32_t address, uint32_t length) const;
  const uint8_t* readSpan(uint32_t address, uint32_t length) const {
    return inRam(address, length) ? ram + address : nullptr;
  }
  uint8_t* writeSpan(uint32_t address, uint32_t length) { return writable(address, length) ? ram + address : nullptr; }
  uint8_t read8(uint32_t address) const;
  uint16_t read16(uint32_t address) const;
  uint32_t read32(uint32_t address) const;
  bool write8(uint32_t address, uint8_t value);
  bool write16(uint32_t address, uint16_t value);
  bool write32(uint32_t address, uint32_t value);
  void writeTable32(uint32_t address, uint32_t value);
  // Base of a selector's descriptor in the GDT (0 for an unknown selector).
  uint32_t segmentBase(uint16_t selector) const;
  // Descriptors of the GDT: write one (base, 20-bit limit, access byte, flags
  // nibble), ask whether one is present, find `count` free ones in a row
  // from kFirstFreeSel on (0 if there are none; the first as the guest sees it).
  void setDescriptor(uint16_t selector, uint32_t base, uint32_t limit, uint8_t access, uint8_t flags);
  bool selectorInUse(uint16_t selector) const;
  // Whether a selector names a present code descriptor of the table, with
  // the program's privilege.
  bool codeSelector(uint16_t selector) const;
  // The built-in handler of vector n: its stub, through the stubs' own code
  // selector (as the DOS extender keeps its handlers in a segment of their own).
  static FarPointer builtInVector(uint8_t n) { return {sel(kStubSel), n * 4u}; }
  static bool isBuiltIn(uint8_t n, const FarPointer& p) { return p.selector == sel(kStubSel) && p.offset == n * 4u; }
  uint16_t findFreeSelectors(uint32_t count) const;
  // A selector of the machine's table (kCodeSel...) as the guest sees it.
  static uint16_t sel(uint16_t selector) { return uint16_t(selector | kSelectorBits); }
  uint32_t linear(uint16_t selector, uint32_t offset) const { return segmentBase(selector) + offset; }
  // The zero-terminated string at a guest address, at most `max` bytes.
  std::optional<std::string> readAsciz(uint32_t address, size_t max = 260) const;

  // Results of a service: carry clear, or carry set with AX = error code.
  void succeed() { r.eflags &= ~kFlagCarry; }
  void failWith(uint16_t code) {
    r.eflags |= kFlagCarry;
    r.setAx(code);
  }
  void setZero(bool z) { r.eflags = z ? (r.eflags | kFlagZero) : (r.eflags & ~kFlagZero); }

  // Ends the run; the message (if any) is shown on stderr.
  void stopWith(StopKind kind, int code, std::string message);
  // A service got a pointer outside guest memory: ends the run like a fault.
  void badPointer(uint32_t address, uint32_t length);
  // The nearest symbol at or before an address: "iflabel3+0x5"; for an
  // address in the compiled BASIC lines of an executable that has their
  // entries (stubit --debug) also the line and the SUB:
  // "iflabel3+0x5; line 12 of prog.bas, in SUB show".
  std::string describeAddress(uint32_t address) const;
  // The BASIC line and SUB of an address ("line 12 of prog.bas, in SUB
  // show", "line 3 of prog.bas, in the main program"), or "".
  std::string sourceOf(uint32_t address) const;
  // The BASIC line whose call led to the library routine that runs now:
  // the first return address on the stack into the compiled lines, or "".
  std::string callingLine() const;
  // Moves the guest to a handler as an interrupt would (frame for IRETD).
  void reflectTo(const FarPointer& handler, const std::string& what);
  // An interrupt frame (at SS:ESP) that cannot be written where it lies:
  // ends the run as the processor's stack fault would, naming `what` was
  // delivered when the frame lies outside memory.
  void frameRefused(uint32_t frame, uint32_t length, const std::string& what);

  // Adds the instructions this machine's engine counted so far to the
  // session's (before a SHELL child starts).
  void settleInstructions();
  // Ends the run when the deadline has passed; answers whether it had.
  bool deadlinePassed();
  // A service wrote guest memory that may hold code already translated.
  void codeRewritten(uint32_t address, uint32_t length) {
    if (length) engine->invalidate(address, length);
  }
  // Asks the engine to stop after the current instruction, without a
  // reason of its own: the run loop looks at the clock and goes on.
  void stopEngine();
  // After a service: once the program has a timer handler, the watchdog
  // stops the engine for its interrupts.
  void watchTimerHandler();

  // Called by the watchdog, on its thread (watchdog.h).
  void onWatchdog() override;

  // Called by the engine while it runs (engine.h).
  void onInterrupt(uint32_t intno) override;
  void onException(uint32_t vector) override;
  uint32_t onPortIn(uint32_t port, int size) override;
  void onPortOut(uint32_t port, int size, uint32_t value) override;
  // dos_console.cpp: the console output an engine may serve itself.
  ConsoleState consoleState() override;
  void onConsoleOutput(const uint16_t* events, size_t count, uint8_t row, uint8_t col, bool scrolledSinceMove) override;

 private:
  uint8_t* ram = nullptr;              // guest memory, also seen by the engine (see readSpan)
  uint32_t ramBytes = 0;               // its size (ramSize())
  // The machine's own tables (descriptor table, page tables, vector stubs):
  // a range from the descriptor table to the PSP, else a bug of the machine.
  uint8_t* tableSpan(uint32_t address, uint32_t length);
  // Memory the engine maps (Engine::map), kept to map it again on another
  // engine: guest memory and the frame buffer.
  struct MappedBlock {
    uint32_t address, size;
    uint8_t* host;
    bool executable;
  };
  std::vector<MappedBlock> mapped;
  EngineConfig engineConfig() const;
  void createEngine();
  void fallBackToUnicorn(const std::string& why);
  void tellEngine();
  void buildTables();
  void buildProcessData();
  void periodicCheck();
  bool budgetSpent();
  RunResult runEngine();
  void readRegs();
  void writeRegs(const Regs& before);
  void reportRunEnd(const RunResult& res);
  void waitForInterrupt();
  void deliverTimer();
};

}  // namespace dosvm
