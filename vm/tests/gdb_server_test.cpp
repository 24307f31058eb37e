// The GDB remote protocol server against a scripted client over a socket
// pair: the client sends what gdb sends and checks each answer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <utility>
#include <thread>

#include "gdb_client.h"
#include "gdb_server.h"

using namespace dosvm::gdb;

namespace {

// A program of one-byte instructions at 0x1000..0x100F in 4 KiB of memory at
// 0x1000; running past 0x100F ends it with exit code 3. With `spin`, a run
// goes on until it is interrupted.
struct FakeTarget : Target {
  uint32_t regs[kRegisterCount] = {};
  uint8_t memory[0x1000] = {};
  bool spin = false;
  int resumes = 0;

  FakeTarget() {
    for (int i = 0; i < kRegisterCount; i++) regs[i] = 0x11111111u * uint32_t(i);
    regs[kEip] = 0x1000;
    for (int i = 0; i < 0x1000; i++) memory[i] = uint8_t(i);
  }
  void readRegisters(uint32_t out[kRegisterCount]) override { std::memcpy(out, regs, sizeof regs); }
  bool writeRegister(int reg, uint32_t value) override {
    if (reg >= kCs && value > 0xFFFF) return false;  // a selector is 16 bits
    regs[reg] = value;
    return true;
  }
  bool inside(uint32_t address, uint32_t length) const {
    return address >= 0x1000 && length <= 0x1000 && address - 0x1000 <= 0x1000 - length;
  }
  bool readMemory(uint32_t address, uint8_t* out, uint32_t length) override {
    if (!inside(address, length)) return false;
    std::memcpy(out, memory + (address - 0x1000), length);
    return true;
  }
  bool writeMemory(uint32_t address, const uint8_t* data, uint32_t length) override {
    if (!inside(address, length)) return false;
    std::memcpy(memory + (address - 0x1000), data, length);
    return true;
  }
  // Watchpoints: kept when canWatch; `watchStop` is the next run's stop.
  bool canWatch = false;
  std::set<Watchpoint> watched;
  std::optional<Stop> watchStop;
  bool watchpointsChanged(const std::set<Watchpoint>& all) override {
    if (canWatch) watched = all;
    return canWatch;
  }
  // The machine's part: runs the program as gdb asked.
  Stop run(bool step, const std::set<uint32_t>& breakpoints, Server& server) {
    resumes++;
    if (watchStop) return *std::exchange(watchStop, std::nullopt);
    if (spin) {
      while (!server.interruptRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return {Stop::Signal, kSigInt};
    }
    for (bool first = true;; first = false) {
      if (!first && breakpoints.count(regs[kEip])) return {Stop::Signal, kSigTrap};
      if (regs[kEip] >= 0x1010) return {Stop::Exited, 3};
      regs[kEip]++;
      if (step) return {Stop::Signal, kSigTrap};
    }
  }
};

// The client end: sends packets as gdb does and reads the answers.
class Session : public ::testing::Test {
 protected:
  FakeTarget target;
  int fds[2] = {-1, -1};
  std::thread server;
  Resume ended = Resume::Step;  // how the session ended

  // The machine: stopped before its first instruction, then as gdb says.
  void SetUp() override {
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    client.setFd(fds[0]);
    server = std::thread([this] {
      Server s(fds[1], target);
      Stop why{Stop::Signal, kSigTrap};
      for (;;) {
        ended = s.stopped(why);
        if (ended == Resume::Detach || ended == Resume::Kill) return;
        why = target.run(ended == Resume::Step, s.breakpoints(), s);
      }
    });
  }
  void TearDown() override {
    if (fds[0] >= 0) close(fds[0]);
    server.join();
    close(fds[1]);
  }
  void finish() {  // the connection goes; the server's answer is in `ended`
    close(fds[0]);
    fds[0] = -1;
    server.join();
    server = std::thread([] {});
  }
  GdbClient client;
  std::string ask(const std::string& data) { return client.ask(data); }
  std::string reply() { return client.reply(); }
  void raw(const std::string& bytes) { client.raw(bytes); }
  char byte() { return client.byte(); }
};

TEST(Frame, ChecksumAndEscapes) {
  EXPECT_EQ("$OK#9a", Server::frame("OK"));
  EXPECT_EQ("$#00", Server::frame(""));
  // '#', '$', '}' and '*' travel as '}' and the byte XOR 0x20; the sum is over what travels.
  EXPECT_EQ("$a}\x03}\x04}]}\x0a#c3", Server::frame("a#$}*"));
}

TEST_F(Session, RegistersInGdbsI386OrderReadAndWritten) {
  EXPECT_EQ("S05", ask("?"));
  std::string all;
  for (int i = 0; i < kRegisterCount; i++) all += hex32(i == kEip ? 0x1000 : 0x11111111u * uint32_t(i));
  EXPECT_EQ(all, ask("g"));
  EXPECT_EQ(hex32(0x00001000), ask("p8"));
  EXPECT_EQ("OK", ask("P8=" + hex32(0x00001004)));
  EXPECT_EQ(0x1004u, target.regs[kEip]);
  EXPECT_EQ(hex32(0x55555555), ask("p5"));  // ebp
  EXPECT_EQ("", ask("p10"));                // st0: not kept
  EXPECT_EQ("E16", ask("P11=" + hex32(0x00010000)));  // ss refuses more than 16 bits
  EXPECT_EQ("E16", ask("P8=12"));
  // G writes every register; gdb may send the x87 part after them.
  std::string g;
  for (int i = 0; i < kRegisterCount; i++) g += hex32(uint32_t(i));
  EXPECT_EQ("OK", ask("G" + g + std::string(160, '0')));
  EXPECT_EQ(3u, target.regs[kEbx]);
  EXPECT_EQ("E16", ask("G" + g.substr(0, 60)));
}

TEST_F(Session, MemoryIsBoundedToGuestMemory) {
  EXPECT_EQ("10111213", ask("m1010,4"));
  EXPECT_EQ("E0e", ask("m0ffe,4"));        // starts below memory
  EXPECT_EQ("E0e", ask("m1ffe,4"));        // runs past its end
  EXPECT_EQ("E0e", ask("mffffffff,2"));    // wraps around
  EXPECT_EQ("E16", ask("m1010"));
  EXPECT_EQ("E16", ask("m1z,4"));
  EXPECT_EQ(size_t(0x7F0 * 2), ask("m1000,1000").size());  // a long read is cut; gdb asks again
  EXPECT_EQ("OK", ask("M1020,3:a1b2c3"));
  EXPECT_EQ("a1b2c3", ask("m1020,3"));
  EXPECT_EQ("E16", ask("M1020,3:a1b2"));   // fewer bytes than said
  EXPECT_EQ("E0e", ask("M2000,1:00"));
  // X carries binary data, '#', '$', '}' and '*' escaped.
  EXPECT_EQ("OK", ask("X1030,0:"));
  EXPECT_EQ("OK", ask("X1030,5:\x01#$}*"));  // frame() escapes as gdb does
  EXPECT_EQ("0123247d2a", ask("m1030,5"));
}

TEST_F(Session, BreakpointStepContinueAndTheEnd) {
  EXPECT_EQ("OK", ask("Z0,1005,1"));
  EXPECT_EQ("OK", ask("Z1,1008,1"));
  EXPECT_EQ("", ask("Z2,1008,4"));  // watchpoints: this target cannot watch
  EXPECT_EQ("S05", ask("c"));
  EXPECT_EQ(0x1005u, target.regs[kEip]);
  EXPECT_EQ("S05", ask("s"));
  EXPECT_EQ(0x1006u, target.regs[kEip]);
  EXPECT_EQ("S05", ask("c"));
  EXPECT_EQ(0x1008u, target.regs[kEip]);
  EXPECT_EQ("OK", ask("z0,1005,1"));
  EXPECT_EQ("OK", ask("P8=" + hex32(0x1001)));
  EXPECT_EQ("S05", ask("c"));  // the removed breakpoint no longer stops it
  EXPECT_EQ(0x1008u, target.regs[kEip]);
  EXPECT_EQ("W03", ask("c100c"));  // continue from an address, to the end
  EXPECT_EQ(0x1010u, target.regs[kEip]);
  int resumes = target.resumes;
  EXPECT_EQ("W03", ask("s"));  // over is over: the program does not run again
  EXPECT_EQ(resumes, target.resumes);
  EXPECT_EQ("W03", ask("?"));
  raw(Server::frame("k"));
  EXPECT_EQ('+', byte());
  finish();
  EXPECT_EQ(Resume::Kill, ended);
}

TEST_F(Session, WatchpointsReachTheTargetAndTheirStopsNameTheAddress) {
  target.canWatch = true;
  EXPECT_EQ("OK", ask("Z2,1020,4"));
  EXPECT_EQ("OK", ask("Z3,1030,2"));
  EXPECT_EQ("OK", ask("Z4,1040,1"));
  EXPECT_EQ("OK", ask("z3,1030,2"));
  EXPECT_EQ((std::set<Watchpoint>{{Stop::Write, 0x1020, 4}, {Stop::Access, 0x1040, 1}}), target.watched);
  EXPECT_EQ("E16", ask("Z2,1020"));    // no length
  EXPECT_EQ("E16", ask("Z3,1020,0"));  // nothing to watch
  EXPECT_EQ(2u, target.watched.size());
  const struct {
    Stop::Watch kind;
    uint32_t address;
    const char* reply;
  } stops[] = {{Stop::Write, 0x1022, "T05watch:1022;"},
               {Stop::Read, 0x1030, "T05rwatch:1030;"},
               {Stop::Access, 0x1040, "T05awatch:1040;"}};
  for (const auto& s : stops) {
    target.watchStop = Stop{Stop::Signal, kSigTrap, s.kind, s.address};
    EXPECT_EQ(s.reply, ask("c"));
    EXPECT_EQ(s.reply, ask("?"));  // the latest stop, told again
  }
  EXPECT_EQ("S05", ask("s"));  // a stop that is no watchpoint's
  // A target that cannot watch: gdb hears "not supported", nothing changes.
  target.canWatch = false;
  EXPECT_EQ("", ask("Z2,1050,4"));
  EXPECT_EQ("", ask("z2,1020,4"));
  EXPECT_EQ(2u, target.watched.size());
}

TEST_F(Session, InterruptStopsARunningProgramWithSigint) {
  target.spin = true;
  raw(Server::frame("c"));
  EXPECT_EQ('+', byte());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  raw("\x03");
  EXPECT_EQ("S02", reply());
  EXPECT_EQ("OK", ask("vKill;1"));
  finish();
  EXPECT_EQ(Resume::Kill, ended);
}

TEST_F(Session, QueriesAndUnknownPackets) {
  EXPECT_EQ("PacketSize=1000", ask("qSupported:multiprocess+;swbreak+;xmlRegisters=i386"));
  EXPECT_EQ("0", ask("qAttached"));
  EXPECT_EQ("QC1", ask("qC"));
  EXPECT_EQ("m1", ask("qfThreadInfo"));
  EXPECT_EQ("l", ask("qsThreadInfo"));
  EXPECT_EQ("OK", ask("Hg0"));
  EXPECT_EQ("", ask("vCont?"));
  EXPECT_EQ("", ask("qTStatus"));
  EXPECT_EQ("", ask("!"));
}

TEST_F(Session, ABadChecksumIsAskedAgain) {
  raw("$g#00");
  EXPECT_EQ('-', byte());
  EXPECT_EQ("S05", ask("?"));
  // A reply that the client refuses is sent again.
  raw(Server::frame("?"));
  EXPECT_EQ('+', byte());
  char c;
  while ((c = byte()) != '#') {}
  byte(), byte();
  raw("-");
  EXPECT_EQ("S05", reply());
}

// A client that ends the program without acknowledging the reply it is
// sent: the k is not lost while the server waits for the acknowledgement,
// and the program ends, not runs on when the connection closes.
TEST_F(Session, AKillBeforeTheAcknowledgementEndsTheProgram) {
  raw(Server::frame("?"));
  EXPECT_EQ('+', byte());
  EXPECT_EQ('$', byte());
  while (byte() != '#') {}
  byte(), byte();
  raw(Server::frame("k"));
  EXPECT_EQ('+', byte());
  finish();
  EXPECT_EQ(Resume::Kill, ended);
  EXPECT_EQ(0, target.resumes);
}

TEST_F(Session, DetachLetsTheProgramRunOn) {
  EXPECT_EQ("OK", ask("D"));
  finish();
  EXPECT_EQ(Resume::Detach, ended);
}

TEST_F(Session, ALostConnectionLetsTheProgramRunOn) {
  EXPECT_EQ("S05", ask("?"));
  finish();
  EXPECT_EQ(Resume::Detach, ended);
  EXPECT_EQ(0, target.resumes);
}

}  // namespace
