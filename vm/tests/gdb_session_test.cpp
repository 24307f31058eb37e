// dosvm --gdb end to end: BASIC programs compiled with orvik -g, run in the
// real dosvm, driven by the scripted client over TCP. The line labels and
// the data symbols are found as a debugger finds them: the debug file names
// them, the executable's symbol table gives their addresses.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "exe_format.h"
#include "gdb_client.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A compiled program: its directory, its symbols by name, and the debug
// file's line labels (by source line) and data symbols (by BASIC name).
struct Program {
  fs::path dir;
  std::map<std::string, uint32_t> symbols;
  std::map<int, std::string> lineLabels;
  std::map<std::string, std::string> dataSymbols;

  uint32_t line(int n) const { return symbols.at(lineLabels.at(n)); }
  uint32_t variable(const std::string& name) const { return symbols.at(dataSymbols.at(name)); }
};

Program compile(const std::string& name, const std::string& source) {
  Program p;
  p.dir = fs::temp_directory_path() / ("dosvm-gdb-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(p.dir);
  fs::create_directories(p.dir);
  std::ofstream(p.dir / "prog.bas", std::ios::binary) << source;
  std::string cmd = "cd '" + p.dir.string() + "' && TEMP='" + p.dir.string() + "' TMP= '" ORVIK_BIN
                    "' -bas prog.bas -asm prog.asm -exe prog.exe -g > orvik.out 2>&1 < /dev/null";
  EXPECT_EQ(0, std::system(cmd.c_str())) << readText(p.dir / "orvik.out");
  std::istringstream dbg(readText(p.dir / "PROG.DBG"));
  for (std::string rec; std::getline(dbg, rec);) {
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    std::vector<std::string> f;
    std::istringstream fields(rec);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f[0] == "line") p.lineLabels[std::stoi(f[3])] = f[1];
    if (f[0] == "name" && f[2] != "constant") p.dataSymbols[f[1]] = f[4];
  }
  std::string bytes = readText(p.dir / "PROG.EXE");
  std::vector<unsigned char> file(bytes.begin(), bytes.end());
  exe::Payload payload;
  std::string error;
  EXPECT_EQ(exe::Kind::Payload, exe::locate(file, UINT32_MAX, 0, payload, error)) << error;
  std::vector<exe::Symbol> symbols;
  EXPECT_EQ("", exe::readSymbols(file, payload, symbols));
  for (const exe::Symbol& s : symbols) p.symbols[s.name] = s.address;
  return p;
}

// dosvm --gdb 0 running the program, and the client connected to it.
class Debuggee {
 public:
  explicit Debuggee(const Program& p) : dir_(p.dir) {
    signal(SIGPIPE, SIG_IGN);  // a dosvm that went away fails the test, not the process
    int err[2];
    EXPECT_EQ(0, pipe2(err, O_CLOEXEC));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::string exe = (dir_ / "PROG.EXE").string();
    const char* argv[] = {DOSVM_BIN, "--no-window", "--timeout", "60", "--gdb", "0", exe.c_str(), nullptr};
    EXPECT_EQ(0, posix_spawn(&pid_, DOSVM_BIN, &fa, nullptr, const_cast<char**>(argv), environ));
    posix_spawn_file_actions_destroy(&fa);
    close(err[1]);
    err_ = err[0];
    // "dosvm: waiting for gdb on 127.0.0.1:PORT"
    std::string line;
    char c;
    while (read(err_, &c, 1) == 1 && c != '\n') line += c;
    size_t colon = line.rfind(':');
    EXPECT_NE(std::string::npos, line.find("waiting for gdb on 127.0.0.1:")) << line;
    port_ = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    client.setFd(connectTo(port_));
    timeval limit{20, 0};  // a silent dosvm fails the test instead of hanging it
    setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~Debuggee() {
    if (client.fd() >= 0) close(client.fd());
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    close(err_);
    fs::remove_all(dir_);
  }

  static int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // Waits for dosvm's end: its exit code; stderr and stdout in `err`, `out`.
  int finish() {
    close(client.fd());
    client.setFd(-1);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    char buf[512];
    for (ssize_t n; (n = read(err_, buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
    out = readText(dir_ / "stdout");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  GdbClient client;
  int port() const { return port_; }
  std::string out, err;

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int err_ = -1;
  int port_ = 0;
};

uint32_t eipOf(GdbClient& c) {
  std::string v = c.ask("p8");
  return uint32_t(std::stoul(v.substr(6, 2) + v.substr(4, 2) + v.substr(2, 2) + v.substr(0, 2), nullptr, 16));
}

TEST(GdbSession, BreakAtALineStepReadAVariableAndRunToTheEnd) {
  Program p = compile("loop", "total = 0\r\nFOR k = 1 TO 3\r\n  total = total + k\r\nNEXT\r\nPRINT STR$(total)\r\n");
  Debuggee d(p);
  GdbClient& c = d.client;
  EXPECT_EQ("S05", c.ask("?"));
  EXPECT_EQ(-1, Debuggee::connectTo(d.port()));  // one debugger only
  EXPECT_EQ(p.symbols.at("_start"), eipOf(c));   // before the first instruction
  const uint32_t body = p.line(3), total = p.variable("total");
  char z[40];
  std::snprintf(z, sizeof z, "Z0,%x,1", body);
  EXPECT_EQ("OK", c.ask(z));
  char m[40];
  std::snprintf(m, sizeof m, "m%x,4", total);
  for (uint32_t pass = 1; pass <= 3; pass++) {
    EXPECT_EQ("S05", c.ask("c"));
    EXPECT_EQ(body, eipOf(c));
    EXPECT_EQ(hex32((pass - 1) * pass / 2), c.ask(m)) << "total before pass " << pass;
  }
  // Memory written by the debugger is what the program then uses.
  std::snprintf(m, sizeof m, "M%x,4:%s", total, hex32(100).c_str());
  EXPECT_EQ("OK", c.ask(m));
  EXPECT_EQ("S05", c.ask("s"));
  uint32_t next = eipOf(c);
  EXPECT_GT(next, body);
  EXPECT_LT(next, body + 16);  // one instruction on
  z[0] = 'z';
  EXPECT_EQ("OK", c.ask(z));
  EXPECT_EQ("W00", c.ask("c"));
  EXPECT_EQ(0, d.finish()) << d.err;
  EXPECT_EQ(" 103\n", d.out);
}

TEST(GdbSession, AnInterruptStopsARunningProgramAndKillEndsIt) {
  Program p = compile("forever", "x = 0\r\nDO WHILE x > -1\r\n  x = x + 1\r\nLOOP\r\n");
  Debuggee d(p);
  GdbClient& c = d.client;
  c.send("c");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  c.raw("\x03");
  EXPECT_EQ("S02", c.reply());
  char m[40];
  std::snprintf(m, sizeof m, "m%x,4", p.variable("x"));
  EXPECT_NE(hex32(0), c.ask(m));  // it ran
  c.raw(dosvm::gdb::Server::frame("k"));
  EXPECT_EQ(124, d.finish());
  EXPECT_NE(std::string::npos, d.err.find("the debugger ended the program")) << d.err;
}

// A fault stops the program where it faulted, with the signal gdb expects;
// it cannot go on: continuing ends it by that signal.
TEST(GdbSession, FaultsStopWithTheirSignal) {
  struct Case {
    const char* name;
    const char* code;
    const char* stop;
    const char* end;
    const char* instruction;  // its first bytes
  } cases[] = {
      {"divide", "mov eax, 1\r\nxor edx, edx\r\nxor ebx, ebx\r\ndiv ebx\r\n", "S08", "X08", "f7f3"},
      {"access", "mov eax, [0xFFFFFFF0]\r\n", "S0b", "X0b", "a1f0"},
      {"opcode", "ud2\r\n", "S04", "X04", "0f0b"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Program p = compile(k.name, std::string("x = 1\r\nASM\r\n") + k.code + "END ASM\r\n");
    Debuggee d(p);
    GdbClient& c = d.client;
    EXPECT_EQ(k.stop, c.ask("c"));
    char m[40];
    std::snprintf(m, sizeof m, "m%x,2", eipOf(c));
    EXPECT_EQ(k.instruction, c.ask(m));  // it stands at the faulting instruction
    EXPECT_EQ(k.end, c.ask("c"));
    EXPECT_EQ(125, d.finish()) << d.err;
  }
}

}  // namespace
