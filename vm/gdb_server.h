// The GDB remote serial protocol: packet framing, checksums, escaping and
// the commands gdb sends to a remote i386 target, served over one connected
// socket against a small Target interface (the machine implements it in
// gdb_target.cpp). All-stop mode, one thread of one process.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace dosvm::gdb {

// Signal numbers of gdb's protocol (the same as Linux on i386).
constexpr int kSigInt = 2;
constexpr int kSigIll = 4;
constexpr int kSigTrap = 5;
constexpr int kSigFpe = 8;
constexpr int kSigKill = 9;
constexpr int kSigSegv = 11;
constexpr int kSigAlrm = 14;

// Registers in the order and size of gdb's i386 'g' packet.
enum Register { kEax, kEcx, kEdx, kEbx, kEsp, kEbp, kEsi, kEdi, kEip, kEflags, kCs, kSs, kDs, kEs, kFs, kGs };
constexpr int kRegisterCount = 16;

// Why the program stopped: a signal (it can go on, unless it faulted), its
// end with an exit code, or its end by a signal.
struct Stop {
  enum Kind { Signal, Exited, Killed } kind = Signal;
  int value = kSigTrap;  // the signal, or the exit code
  // A stop by a watchpoint (SIGTRAP): its kind and the address accessed.
  enum Watch { None, Write, Read, Access } watch = None;
  uint32_t watchAddress = 0;
};

// A watchpoint: Z2 (write), Z3 (read) or Z4 (access) of gdb's protocol.
struct Watchpoint {
  Stop::Watch kind;
  uint32_t address, length;
  bool operator<(const Watchpoint& o) const {
    return std::tie(kind, address, length) < std::tie(o.kind, o.address, o.length);
  }
  bool operator==(const Watchpoint& o) const { return !(*this < o) && !(o < *this); }
};

// What gdb wants next of a stopped program.
enum class Resume { Step, Continue, Detach, Kill };

// The program being debugged, stopped whenever the server looks at it.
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
  // The watchpoints changed (the server keeps them): false when the target
  // cannot watch memory.
  virtual bool watchpointsChanged(const std::set<Watchpoint>& /*all*/) { return false; }
};

class Server {
 public:
  // fd: a connected stream socket, owned by the caller.
  Server(int fd, Target& target) : fd_(fd), target_(target) {}

  // The program stopped (a signal) or ended (Exited, Killed): tells gdb, when
  // it waits for the news, and answers it until it lets the program go on.
  // Step and Continue come back only while the program can run; Detach when
  // gdb detaches or goes away, Kill when it ends the program.
  Resume stopped(Stop why);

  // While the server waits for gdb, `idle` is called about every
  // kIdleInterval milliseconds (the window is drawn and its events read
  // meanwhile); when it answers false the session ends: stopped() answers
  // Kill and the connection is left to be closed.
  static constexpr int kIdleInterval = 16;
  void setIdle(std::function<bool()> idle) { idle_ = std::move(idle); }

  // Where the program must stop before running the instruction (Z0 and Z1).
  const std::set<uint32_t>& breakpoints() const { return breakpoints_; }

  // Text for gdb's console (an O packet), while gdb waits for the program
  // to stop; false when the connection failed.
  bool console(const std::string& text);

  // While the program runs: true when gdb sent its interrupt (the byte 0x03).
  bool interruptRequested();

  // The packet framing: "$" data "#" two hex digits of the sum of the bytes
  // sent, with '#', '$', '}' and '*' sent as '}' and the byte XOR 0x20.
  static std::string frame(const std::string& data);

 private:
  bool readByte(uint8_t& c);
  bool readPacket(std::string& data);  // acknowledges it; false when the connection ended
  // The rest of a packet after its '$', acknowledged: bad_ tells a wrong
  // checksum (data is then empty).
  bool readPacketBody(std::string& data);
  bool send(const std::string& data);  // waits for the acknowledgement
  std::string stopReply() const;
  // One command's reply; `go` is set when the command lets the program go on
  // or ends the session.
  std::string dispatch(const std::string& packet, std::optional<Resume>& go);
  std::string resume(char command, const std::string& args, std::optional<Resume>& go);
  std::string readRegisters();
  std::string writeRegisters(const std::string& hex);
  std::string readRegister(const std::string& args);
  std::string writeRegister(const std::string& args);
  std::string readMemory(const std::string& args);
  std::string writeMemory(const std::string& args, bool binary);
  std::string breakpoint(const std::string& args, bool insert);
  std::string watchpoint(const std::string& args, bool insert);
  std::string query(const std::string& packet);

  int fd_;
  Target& target_;
  std::set<uint32_t> breakpoints_;
  std::set<Watchpoint> watchpoints_;
  Stop last_;                  // the latest stop, for '?'
  bool replyPending_ = false;  // gdb waits for the stop reply of its c or s
  bool interrupted_ = false;   // 0x03 arrived while the program ran
  std::function<bool()> idle_;
  bool ended_ = false;         // idle_ ended the session
  bool killed_ = false;        // a k came while a reply waited for its acknowledgement
  bool bad_ = false;           // the last packet's checksum was wrong
};

}  // namespace dosvm::gdb
