// The GDB remote serial protocol: packet framing, checksums, escaping and
// the commands gdb sends to a remote i386 target, served over one connected
// socket against a small Target interface (the machine implements it in
// gdb_target.cpp). All-stop mode, one thread of one process.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace dosvm::gdb {

// Signal numbers of gdb's protocol (the same as Linux on i386).
constexpr int kSigInt = 2;
constexpr int kSigIll = 4;
constexpr int kSigTrap = 5;
constexpr int kSigFpe = 8;
constexpr int kSigSegv = 11;

// Registers in the order and size of gdb's i386 'g' packet.
enum Register { kEax, kEcx, kEdx, kEbx, kEsp, kEbp, kEsi, kEdi, kEip, kEflags, kCs, kSs, kDs, kEs, kFs, kGs };
constexpr int kRegisterCount = 16;

// Why the program stopped: a signal (it can go on, unless it faulted), its
// end with an exit code, or its end by a fault it was not allowed past.
struct Stop {
  enum Kind { Signal, Exited, Killed } kind = Signal;
  int value = kSigTrap;  // the signal, or the exit code
};

// The program being debugged, stopped whenever the server runs.
class Target {
 public:
  virtual ~Target() = default;
  virtual void readRegisters(uint32_t regs[kRegisterCount]) = 0;
  // False when the register cannot take the value (a selector the machine
  // has no descriptor for).
  virtual bool writeRegister(int reg, uint32_t value) = 0;
  // Linear guest addresses; false when any byte lies outside guest memory.
  virtual bool readMemory(uint32_t address, uint8_t* out, uint32_t length) = 0;
  virtual bool writeMemory(uint32_t address, const uint8_t* data, uint32_t length) = 0;
  // Runs one instruction (step) or until a breakpoint of `breakpoints`, a
  // fault, the program's end or interrupted() answering true (checked now
  // and then while the program runs), and tells why it stopped. A
  // breakpoint at the address it starts from does not stop it there.
  virtual Stop resume(bool step, const std::set<uint32_t>& breakpoints,
                      const std::function<bool()>& interrupted) = 0;
};

class Server {
 public:
  // fd: a connected stream socket, owned by the caller.
  Server(int fd, Target& target) : fd_(fd), target_(target) {}

  // Answers gdb until it detaches, kills the program, lets it run to its end
  // or goes away; `first` is why the program stands where it stands now
  // (SIGTRAP before its first instruction). Returns how the session ended:
  // Exited/Killed when the program is over, Signal when the program should
  // now run on without a debugger (detach or a lost connection).
  Stop serve(Stop first);

  // While the program runs: true when gdb sent its interrupt (the byte 0x03).
  bool interruptRequested();

  // The packet framing, for the tests: "$" data "#" two hex digits of the
  // sum of the data bytes, with '#', '$', '}' and '*' escaped as '}' and the
  // byte XOR 0x20.
  static std::string frame(const std::string& data);

 private:
  bool readByte(uint8_t& c);
  bool readPacket(std::string& data);  // acknowledges it; false when the connection ended
  bool send(const std::string& data);  // waits for the acknowledgement
  std::string stopReply(const Stop& stop) const;
  // One command; sets done when the session is over.
  std::string dispatch(const std::string& packet, bool& done, Stop& last);
  std::string readRegisters();
  std::string writeRegisters(const std::string& hex);
  std::string readRegister(const std::string& args);
  std::string writeRegister(const std::string& args);
  std::string readMemory(const std::string& args);
  std::string writeMemory(const std::string& args, bool binary);
  std::string breakpoint(const std::string& args, bool insert);
  std::string query(const std::string& packet);

  int fd_;
  Target& target_;
  std::set<uint32_t> breakpoints_;
  bool interrupted_ = false;  // 0x03 arrived while the program ran
  bool programOver_ = false;  // the program ended; only queries and k/D remain
};

}  // namespace dosvm::gdb
