// The engine: what runs the guest's code. The machine sees only this
// interface; unicorn/engine_unicorn.cpp implements it on the Unicorn
// emulator, native/engine_native.cpp on the processor itself, in a confined
// child (native/child/).
//
// The machine owns the guest memory and the engine runs code in it. Between
// two runs the machine reads and writes the registers; an interrupt is
// delivered by the machine itself (it writes the frame into guest memory and
// CS:EIP through writeReg), and the guest's own interrupts, exceptions and
// port accesses come back to the machine through EngineClient while a run is
// in progress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace dosvm {

// The registers the machine reads and writes. The first kRegBatch are read
// together by readRegs.
enum class Reg : int { Eax, Ebx, Ecx, Edx, Esi, Edi, Ebp, Esp, Eip, Eflags, Cs, Ds, Es, Fs, Gs, Ss, Cr2 };
constexpr int kRegBatch = 16;

// The text console as the machine lets the engine serve it itself (an
// engine that runs the guest elsewhere saves a round trip per character).
struct ConsoleState {
  bool video = false;  // INT 10h AH=02h, 03h, 0Eh and 13h (AL 0-3), text mode 3
  bool dos = false;    // INT 21h AH=02h
  uint8_t row = 0, col = 0;
  bool scrolledSinceMove = false;
  uint16_t cursorShape = 0;
  uint16_t codeSelector = 0, dataSelector = 0;  // flat, base 0, as the guest sees them
  uint32_t stubBase = 0, stubSize = 0;          // the built-in vectors' stubs: the machine's to serve
};
// An event of served console output: a character for the output stream
// (0-255), or a line end that a cursor move asks for.
constexpr uint16_t kConsoleEndLine = 0x100;

// The machine's side, called on the engine's thread during run().
class EngineClient {
 public:
  // The guest's INT n (EIP after the instruction).
  virtual void onInterrupt(uint32_t vector) = 0;
  // Processor exception n (EIP at the faulting instruction; after it for
  // the traps INT 3, INTO and a debug trap). The engine tells it from an
  // INT by what the processor reported, never by the bytes before EIP.
  virtual void onException(uint32_t vector) = 0;
  virtual uint32_t onPortIn(uint32_t port, int size) = 0;
  virtual void onPortOut(uint32_t port, int size, uint32_t value) = 0;
  // What the engine may serve of the console itself from now until it
  // calls into the machine again (by default nothing).
  virtual ConsoleState consoleState() { return {}; }
  // The console output the engine served itself since the last call, in
  // order, before anything else of the guest reaches the machine: the
  // events, then the cursor after them (within the screen).
  virtual void onConsoleOutput(const uint16_t*, size_t, uint8_t /*row*/, uint8_t /*col*/, bool /*scrolledSinceMove*/) {}

 protected:
  ~EngineClient() = default;
};

// The processor's state when the program starts, the same on every engine:
// protected mode with paging, the program at privilege 3 with I/O
// privilege 0 (so IN, OUT, CLI, STI and HLT come to the engine to serve),
// the machine's descriptor table at tableBase as the local descriptor
// table, and the selectors of its entries with the bits kSelectorBits.
// x87 and SSE are enabled, in the state after FNINIT (control word 037Fh,
// MXCSR 1F80h). An engine that needs system tables of its own (a global
// table, a task state) keeps them in the kSystemSize bytes at systemBase,
// which the program can read and not write.
constexpr uint16_t kSelectorBits = 7;  // local table, privilege 3
constexpr uint32_t kSystemSize = 0x400;
struct CpuStart {
  uint32_t tableBase = 0, tableLimit = 0;
  uint32_t systemBase = 0;
  uint32_t pageDirectory = 0;
  uint16_t codeSelector = 0, dataSelector = 0;
  uint32_t esp = 0, eflags = 0;
};

// Why a run ended. Stopped: stop() was called (by a service, the watchdog,
// or the instruction budget); Halted: the guest executed HLT, EIP is after
// it; Abandoned: abandon() was called and the registers may be off by an
// instruction, so the run must not go on. Forbidden: the guest did what the
// engine's confinement refuses (detail says what); the program ends as by a
// fault.
enum class RunEnd { Stopped, Halted, Abandoned, InvalidOpcode, BadAccess, Failed, Forbidden };
struct RunResult {
  RunEnd end = RunEnd::Stopped;
  uint32_t address = 0;  // BadAccess: the address accessed, when known
  std::string detail;    // Failed: the engine's own words
};

// Thrown by Engine::start() when the engine cannot run on this machine at
// all (nothing of the program has run): an engine chosen automatically gives
// way to another.
struct EngineUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct EngineConfig {
  uint32_t codeBufferMiB = 32;  // memory for translated code (a full buffer is emptied and filled again)
  bool countInstructions = false;  // keep executed() exact (costs a hook per block)
  bool watchStops = false;      // honour stop() from another thread from the start (see watchStops())
  uint32_t cpuSeconds = 0;  // processor time the guest may use (native engine; 0: no limit)
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Host memory for `size` bytes of guest memory, zero-filled, which the
  // machine frees with munmap: memory itself, or a block of a device (the
  // frame buffer). An engine that shares guest memory with another process
  // gives memory of its own kind, and maps only blocks it gave.
  virtual uint8_t* allocateGuestMemory(uint32_t size);
  // Makes `size` bytes of host memory guest memory at `address` (a multiple
  // of 4 KiB), executable or not: memory itself at 0, device blocks above
  // its end. Every map precedes start(); the address space left unmapped
  // faults.
  virtual void map(uint32_t address, uint32_t size, uint8_t* host, bool executable) = 0;
  // Sets up the processor (once, before the first run); EngineUnavailable
  // when the engine cannot run here.
  virtual void start(const CpuStart& cpu) = 0;
  // Runs from CS:EIP until stopped or a fault the guest cannot take. With
  // countInstructions, stops by itself once executed() reaches `limit`
  // (0: no limit).
  virtual RunResult run(uint64_t limit) = 0;
  // Asks the running engine to stop at the next instruction boundary. On
  // the engine's own thread (a service) at once; from another thread only
  // once watchStops() is in force, else it is lost. A no-op when nothing
  // runs.
  virtual void stop() = 0;
  // From the next run on, stop() from another thread is honoured (costs a
  // hook per block).
  virtual void watchStops() = 0;
  // Ends the run from any thread, for a run that will not go on (the
  // deadline): exact when stops are watched, else possibly an instruction
  // off.
  virtual void abandon() = 0;
  // Instructions executed since the last takeExecuted(), which resets it.
  virtual uint64_t executed() const = 0;
  virtual uint64_t takeExecuted() = 0;
  virtual void readRegs(uint32_t (&values)[kRegBatch]) = 0;
  virtual uint32_t reg(Reg id) = 0;
  virtual void writeReg(Reg id, uint32_t value) = 0;
  // Asks for the engine's address-translation cache to hold the pages of
  // from..to (memory just given to the program) from the next run on: the
  // current run ends there (a service's stop), and the next one fills the
  // cache first. Nothing happens for a range of at most 1 MiB or one the
  // cache holds already, and for an engine without such a cache.
  virtual void growAddressCache(uint32_t, uint32_t) {}
  // Forgets code translated from a range of guest memory the host rewrote.
  virtual void invalidate(uint32_t address, uint32_t size) = 0;
  // A debugger's hook, set between runs: called before every
  // instruction with its address, and whether it is the first of a run().
  // It may read and write registers and memory; the instruction runs when
  // it returns (from the new EIP when it wrote EIP). Slows the code down.
  // An empty hook removes it: from the next run on the code runs as fast
  // as without a debugger (the hook itself may remove it; stop() then ends
  // the current run).
  using InstructionHook = std::function<void(uint32_t address, bool firstOfRun)>;
  virtual void traceInstructions(InstructionHook each) = 0;
  // A debugger's watch of guest memory: `each` is called, while the
  // instruction that makes it runs, for every read and every write (before
  // the value is stored) that touches one of the ranges [first, second).
  // Set between runs or from the instruction hook, in force from the next
  // run on; an empty list removes the watch. An engine without such hooks
  // answers false.
  using AccessHook = std::function<void(uint32_t address, uint32_t size, bool write)>;
  virtual bool watchMemory(std::vector<std::pair<uint32_t, uint32_t>> /*ranges*/, AccessHook /*each*/) {
    return false;
  }
};

// unicorn/engine_unicorn.cpp
std::unique_ptr<Engine> makeUnicornEngine(EngineClient& client, const EngineConfig& config);
// native/engine_native.cpp
std::unique_ptr<Engine> makeNativeEngine(EngineClient& client, const EngineConfig& config);

}  // namespace dosvm
