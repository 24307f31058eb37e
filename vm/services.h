// What the interrupt router and the service files share: the service tables,
// and the small helpers that several services use (console, screen, keys,
// confinement, time).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "root_paths.h"
#include "machine.h"

namespace dosvm {

using Service = void (*)(Machine&);

// One service of an interrupt: the function number the router selects it by
// (AH, or AX for INT 31h and INT 33h), the handler and its usual title.
struct ServiceEntry {
  uint16_t function;
  Service run;
  const char* title;
};

// Each service file exports its table; the router joins them per interrupt.
extern const std::vector<ServiceEntry> kDosConsoleServices;   // dos_console.cpp
extern const std::vector<ServiceEntry> kDosFileServices;      // dos_files.cpp
extern const std::vector<ServiceEntry> kDosDirectoryServices; // dos_directories.cpp
extern const std::vector<ServiceEntry> kDosSystemServices;    // dos_system.cpp
extern const std::vector<ServiceEntry> kDosExecServices;      // dos_exec.cpp
extern const std::vector<ServiceEntry> kDpmiServices;         // dpmi.cpp
extern const std::vector<ServiceEntry> kDpmiMemoryServices;   // dpmi_memory.cpp
extern const std::vector<ServiceEntry> kDpmiDescriptorServices; // dpmi_descriptors.cpp
extern const std::vector<ServiceEntry> kVideoServices;        // bios_video.cpp
extern const std::vector<ServiceEntry> kKeyboardServices;     // bios_keyboard.cpp
extern const std::vector<ServiceEntry> kTimeServices;         // bios_time.cpp
extern const std::vector<ServiceEntry> kMouseServices;        // mouse.cpp

// interrupts.cpp: serves the software interrupt m.intNo with m.r, by the
// program's own handler when it installed one, else by the built-in service.
void routeInterrupt(Machine& m);
void serveBuiltIn(Machine& m);
// faults.cpp: names a processor exception and ends the run.
void reportFault(Machine& m, uint32_t intno);

// screen.cpp: the 80x25 text screen in guest memory at 0xB8000.
void screenReset(Machine& m);                      // clears it, cursor home
void screenPut(Machine& m, int row, int col, uint8_t ch, uint8_t attr);
void screenPutChar(Machine& m, int row, int col, uint8_t ch);  // keeps the attribute
uint16_t screenCell(Machine& m, int row, int col);
void screenScroll(Machine& m, int lines, int top, int left, int bottom, int right, uint8_t attr, bool up);
void screenTeletype(Machine& m, uint8_t ch);       // writes at the cursor and advances
void screenSetCursor(Machine& m, int row, int col);
// The stream rule of a cursor move (text_screen.h): whether it ends the line.
bool screenMoveEndsLine(Machine& m, int row, int col);
std::string screenDump(Machine& m);                // the --screen text
std::string screenDumpColour(Machine& m);          // --screen on a terminal

// dos_console.cpp: what the program prints goes to the screen and the stream.
void consoleWrite(Machine& m, uint8_t ch);
void consoleWriteError(Machine& m, uint8_t ch);    // handle 2: the screen and stderr
// After output: false when a write of the stream failed, which has ended
// the run (exit kExitOutput) with outputErrorText's line.
bool outputWritten(Machine& m);
std::string outputErrorText(int error);

// bios_keyboard.cpp: keystrokes (scan code << 8 | ASCII).
uint16_t keyWait(Machine& m);                      // a CR when there is none to come
bool keyPeek(Machine& m, uint16_t& key);
std::deque<uint16_t> decodeKeys(const std::string& text, std::string& error);

// bios_time.cpp
uint32_t biosTicks(Machine& m);                    // 18.2 Hz ticks since midnight
std::tm localTime();                               // the host's local time now
uint8_t toBcd(int value);                          // 0-99 as two BCD digits
void setBiosTicks(Machine& m);                     // at start: the count is the time now
void updateBiosTicks(Machine& m);                  // later: only forward (or past midnight)
uint32_t ticksSinceMidnightNow();

// dos_files.cpp: the handle table, and the path argument of a DOS call: reads
// the name at `address` and resolves it inside the root. False when the
// service must return at once (the carry and AX are already set, or the run
// is over because of a bad pointer).
void openStandardHandles(Machine& m);
void closeAllFiles(Machine& m);
// With `device`, a DOS device name (dos_devices.cpp) is answered there and
// not resolved (its directory must exist); without it, or for a device the
// machine lacks, it gives access denied.
enum class DosDevice { None, Nul, Con, Absent };
DosDevice dosDeviceOf(const std::string& dosPath);
bool dosPathArg(Machine& m, uint32_t address, Want want, ResolvedPath& out, DosDevice* device = nullptr);
// The name alone: false when it is not there (a name of more than 260
// characters gives path not found, one that leaves memory ends the run).
bool dosNameArg(Machine& m, uint32_t address, std::string& out);

// limits.cpp: the limits of a run (docs/dosvm.md, "Sandbox"). A check that
// fails has ended the run with exit code kExitLimit (or, for the clock,
// kExitStopped) and one line naming the limit; the service then returns.
bool limitAllowsWrite(Machine& m, uint64_t bytes);  // counts them against --max-disk-bytes
bool limitAllowsCreate(Machine& m);                 // one more file or directory (--max-files)
void countCreated(Machine& m);                      // ... was created
bool limitAllowsShell(Machine& m);                  // one more machine (--max-shell-depth, --max-memory-total)
bool serviceInTime(Machine& m);                     // the run's deadline (--timeout) has not passed
bool serviceInTimeAt(Machine& m, uint32_t step);    // ... looked at every 64 K steps of a long loop
void stopForLimit(Machine& m, const std::string& limit);

}  // namespace dosvm
