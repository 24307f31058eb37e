// The GDB remote serial protocol over one connection (see gdb_server.h).
#include "gdb_server.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace dosvm::gdb {

namespace {

constexpr uint32_t kMaxTransfer = 0x7F0;  // bytes of memory in one m or M packet (PacketSize 0x1000)
constexpr const char* kErrMemory = "E0e";  // EFAULT: outside guest memory
constexpr const char* kErrSyntax = "E16";  // EINVAL: a malformed command or a value refused

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte written as the two hex digits `hi` and `lo`; -1 when either is not one.
int hexByte(char hi, char lo) {
  int h = hexDigit(hi), l = hexDigit(lo);
  return h < 0 || l < 0 ? -1 : h << 4 | l;
}

const char kHex[] = "0123456789abcdef";

void appendHexByte(std::string& out, uint8_t b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// A register value as gdb sends it: the bytes in target order (little-endian).
void appendHex32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) appendHexByte(out, uint8_t(v >> (8 * i)));
}

std::optional<uint32_t> parseHex32le(const std::string& text, size_t at) {
  if (text.size() < at + 8) return std::nullopt;
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) {
    int b = hexByte(text[at + 2 * i], text[at + 2 * i + 1]);
    if (b < 0) return std::nullopt;
    v |= uint32_t(b) << (8 * i);
  }
  return v;
}

// A number written in hex from `at` to the first character not a hex digit,
// which is given back in `end`. Empty or too large: nullopt.
std::optional<uint32_t> parseNumber(const std::string& text, size_t at, size_t& end) {
  uint64_t v = 0;
  end = at;
  while (end < text.size() && hexDigit(text[end]) >= 0) {
    v = v << 4 | uint64_t(hexDigit(text[end]));
    if (v > 0xFFFFFFFFull) return std::nullopt;
    end++;
  }
  if (end == at) return std::nullopt;
  return uint32_t(v);
}

// "ADDR,LEN" followed by `after` (or the end when after is 0); `rest` is
// where the text after it starts.
bool parseRange(const std::string& args, char after, uint32_t& address, uint32_t& length, size_t& rest) {
  size_t end;
  auto a = parseNumber(args, 0, end);
  if (!a || end >= args.size() || args[end] != ',') return false;
  auto n = parseNumber(args, end + 1, end);
  if (!n) return false;
  if (after ? (end >= args.size() || args[end] != after) : end != args.size()) return false;
  address = *a, length = *n;
  rest = after ? end + 1 : end;
  return true;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string Server::frame(const std::string& data) {
  std::string body;
  for (char c : data) {
    if (c == '#' || c == '$' || c == '}' || c == '*') {
      body += '}';
      body += char(c ^ 0x20);
    } else {
      body += c;
    }
  }
  uint8_t sum = 0;
  for (char c : body) sum = uint8_t(sum + uint8_t(c));
  std::string out = "$" + body + "#";
  appendHexByte(out, sum);
  return out;
}

bool Server::readByte(uint8_t& c) {
  for (;;) {
    if (idle_) {
      pollfd p{fd_, POLLIN, 0};
      int n = ::poll(&p, 1, kIdleInterval);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) {
        if (idle_()) continue;
        ended_ = true;
        return false;
      }
    }
    ssize_t n = ::read(fd_, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool Server::readPacket(std::string& data) {
  for (;;) {
    uint8_t c;
    do {
      if (!readByte(c)) return false;
    } while (c != '$');  // acknowledgements and a late interrupt are dropped here
    if (!readPacketBody(data)) return false;
    if (!bad_) return true;
  }
}

bool Server::readPacketBody(std::string& data) {
  uint8_t c, sum = 0;
  data.clear();
  for (;;) {
    if (!readByte(c)) return false;
    if (c == '#') break;
    sum = uint8_t(sum + c);
    data += char(c);
  }
  uint8_t h, l;
  if (!readByte(h) || !readByte(l)) return false;
  int b = hexByte(char(h), char(l));
  bad_ = b < 0 || uint8_t(b) != sum;
  const char ack = bad_ ? '-' : '+';
  if (::send(fd_, &ack, 1, MSG_NOSIGNAL) != 1) return false;
  if (bad_) data.clear();  // the client sends it again
  return true;
}

bool Server::send(const std::string& data) {
  const std::string packet = frame(data);
  for (int attempt = 0; attempt < 8; attempt++) {
    size_t done = 0;
    while (done < packet.size()) {
      ssize_t n = ::send(fd_, packet.data() + done, packet.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    uint8_t c;
    do {
      if (!readByte(c)) return false;
      // A client may end the program without acknowledging the reply
      // first: its k must not be lost among the bytes skipped here (the
      // program would run on once the connection closes).
      if (c == '$') {
        std::string packet;
        if (!readPacketBody(packet)) return false;
        if (packet == "k") {
          killed_ = true;
          return false;
        }
      }
    } while (c != '+' && c != '-');
    if (c == '+') return true;
  }
  return false;
}

bool Server::interruptRequested() {
  if (interrupted_) return true;
  pollfd p{fd_, POLLIN, 0};
  while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
    uint8_t c;
    ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT);
    if (n != 1) break;  // the connection ended: the program runs on
    if (c == 0x03) interrupted_ = true;
  }
  return interrupted_;
}

// S sig, W code, X sig; a watchpoint's stop: T sig (r|a)watch:ADDR;
std::string Server::stopReply() const {
  if (last_.kind == Stop::Signal && last_.watch != Stop::None) {
    std::string out = "T";
    appendHexByte(out, uint8_t(last_.value));
    out += last_.watch == Stop::Read ? "rwatch:" : last_.watch == Stop::Access ? "awatch:" : "watch:";
    char address[16];
    std::snprintf(address, sizeof address, "%x;", last_.watchAddress);
    return out + address;
  }
  std::string out(1, last_.kind == Stop::Exited ? 'W' : last_.kind == Stop::Killed ? 'X' : 'S');
  appendHexByte(out, uint8_t(last_.value));
  return out;
}

bool Server::console(const std::string& text) {
  if (!replyPending_) return true;  // gdb does not listen now
  std::string packet = "O";
  for (char c : text) appendHexByte(packet, uint8_t(c));
  return send(packet);
}

std::string Server::readRegisters() {
  uint32_t regs[kRegisterCount];
  target_.readRegisters(regs);
  std::string out;
  for (uint32_t v : regs) appendHex32(out, v);
  return out;
}

std::string Server::writeRegisters(const std::string& hex) {
  if (hex.size() < 8 * kRegisterCount) return kErrSyntax;  // gdb may send more (the x87 part): ignored
  uint32_t regs[kRegisterCount];
  for (int i = 0; i < kRegisterCount; i++) {
    auto v = parseHex32le(hex, size_t(8 * i));
    if (!v) return kErrSyntax;
    regs[i] = *v;
  }
  uint32_t now[kRegisterCount];
  target_.readRegisters(now);
  for (int i = 0; i < kRegisterCount; i++)
    if (regs[i] != now[i] && !target_.writeRegister(i, regs[i])) return kErrSyntax;
  return "OK";
}

std::string Server::readRegister(const std::string& args) {
  size_t end;
  auto n = parseNumber(args, 0, end);
  if (!n || end != args.size()) return kErrSyntax;
  if (*n >= kRegisterCount) return "";  // the x87 and SSE registers: not kept
  uint32_t regs[kRegisterCount];
  target_.readRegisters(regs);
  std::string out;
  appendHex32(out, regs[*n]);
  return out;
}

std::string Server::writeRegister(const std::string& args) {
  size_t end;
  auto n = parseNumber(args, 0, end);
  if (!n || end >= args.size() || args[end] != '=' || *n >= kRegisterCount) return kErrSyntax;
  auto v = parseHex32le(args, end + 1);
  if (!v || args.size() != end + 9) return kErrSyntax;
  return target_.writeRegister(int(*n), *v) ? "OK" : kErrSyntax;
}

std::string Server::readMemory(const std::string& args) {
  uint32_t address, length;
  size_t rest;
  if (!parseRange(args, 0, address, length, rest)) return kErrSyntax;
  if (length > kMaxTransfer) length = kMaxTransfer;  // gdb asks again for the rest
  std::vector<uint8_t> bytes(length);
  if (!target_.readMemory(address, bytes.data(), length)) return kErrMemory;
  std::string out;
  for (uint8_t b : bytes) appendHexByte(out, b);
  return out;
}

std::string Server::writeMemory(const std::string& args, bool binary) {
  uint32_t address, length;
  size_t at;
  if (!parseRange(args, ':', address, length, at)) return kErrSyntax;
  std::vector<uint8_t> bytes;
  if (binary) {
    for (size_t i = at; i < args.size(); i++) {
      char c = args[i];
      if (c == '}') {
        if (++i >= args.size()) return kErrSyntax;
        c = char(args[i] ^ 0x20);
      }
      bytes.push_back(uint8_t(c));
    }
  } else {
    if (args.size() - at != size_t(length) * 2) return kErrSyntax;
    for (size_t i = at; i + 1 < args.size(); i += 2) {
      int b = hexByte(args[i], args[i + 1]);
      if (b < 0) return kErrSyntax;
      bytes.push_back(uint8_t(b));
    }
  }
  if (bytes.size() != length) return kErrSyntax;
  if (length == 0) return "OK";  // gdb's probe for the X packet
  return target_.writeMemory(address, bytes.data(), length) ? "OK" : kErrMemory;
}

// Z0/z0 (software) and Z1/z1 (hardware) breakpoints are the same here: the
// machine stops before the instruction at the address; memory is not changed.
std::string Server::breakpoint(const std::string& args, bool insert) {
  if (args.size() >= 2 && args[0] >= '2' && args[0] <= '4' && args[1] == ',') return watchpoint(args, insert);
  if (args.size() < 2 || (args[0] != '0' && args[0] != '1') || args[1] != ',') return "";
  size_t end;
  auto address = parseNumber(args, 2, end);
  if (!address || end >= args.size() || args[end] != ',') return kErrSyntax;
  if (insert) {
    breakpoints_.insert(*address);
  } else {
    breakpoints_.erase(*address);
  }
  return "OK";
}

// Z2/z2 (write), Z3/z3 (read), Z4/z4 (access) ADDR,LENGTH: the target
// stops the program after the instruction that made the access.
std::string Server::watchpoint(const std::string& args, bool insert) {
  static constexpr Stop::Watch kinds[] = {Stop::Write, Stop::Read, Stop::Access};
  uint32_t address, length;
  size_t rest;
  if (!parseRange(args.substr(2), 0, address, length, rest) || length == 0) return kErrSyntax;
  std::set<Watchpoint> all = watchpoints_;
  Watchpoint w{kinds[args[0] - '2'], address, length};
  if (insert) {
    all.insert(w);
  } else {
    all.erase(w);
  }
  if (!target_.watchpointsChanged(all)) return "";
  watchpoints_ = std::move(all);
  return "OK";
}

std::string Server::query(const std::string& packet) {
  if (startsWith(packet, "qSupported")) return "PacketSize=1000";
  if (packet == "qAttached") return "0";  // dosvm started the program for the debugger
  if (packet == "qC") return "QC1";
  if (packet == "qfThreadInfo") return "m1";
  if (packet == "qsThreadInfo") return "l";
  if (startsWith(packet, "qSymbol")) return "OK";
  return "";
}

// c [ADDR], s [ADDR], C SIG [;ADDR], S SIG [;ADDR]: a signal to deliver is
// dropped (the machine has no handlers for them). An ended program does not
// run again: the answer is its end once more.
std::string Server::resume(char command, const std::string& args, std::optional<Resume>& go) {
  std::string where = args;
  if (command == 'C' || command == 'S') {
    size_t semi = args.find(';');
    where = semi == std::string::npos ? "" : args.substr(semi + 1);
  }
  if (!where.empty()) {
    size_t end;
    auto address = parseNumber(where, 0, end);
    if (!address || end != where.size() || !target_.writeRegister(kEip, *address)) return kErrSyntax;
  }
  if (last_.kind == Stop::Signal) go = command == 's' || command == 'S' ? Resume::Step : Resume::Continue;
  return stopReply();
}

std::string Server::dispatch(const std::string& packet, std::optional<Resume>& go) {
  const char command = packet.empty() ? '\0' : packet[0];
  const std::string args = packet.empty() ? "" : packet.substr(1);
  switch (command) {
    case '?':
      return stopReply();
    case 'g':
      return readRegisters();
    case 'G':
      return writeRegisters(args);
    case 'p':
      return readRegister(args);
    case 'P':
      return writeRegister(args);
    case 'm':
      return readMemory(args);
    case 'M':
      return writeMemory(args, false);
    case 'X':
      return writeMemory(args, true);
    case 'Z':
      return breakpoint(args, true);
    case 'z':
      return breakpoint(args, false);
    case 'H':
    case 'T':
      return "OK";
    case 'q':
      return query(packet);
    case 'D':
      go = Resume::Detach;
      return "OK";
    case 'c':
    case 's':
    case 'C':
    case 'S':
      return resume(command, args, go);
    case 'v':
      if (startsWith(packet, "vKill")) {
        go = Resume::Kill;
        return "OK";
      }
      return "";
    default:
      return "";
  }
}

Resume Server::stopped(Stop why) {
  last_ = why;
  interrupted_ = false;
  if (replyPending_) {
    replyPending_ = false;
    if (!send(stopReply())) return ended_ || killed_ ? Resume::Kill : Resume::Detach;
  }
  for (;;) {
    std::string packet;
    if (!readPacket(packet)) return ended_ || killed_ ? Resume::Kill : Resume::Detach;  // gdb went away: the program runs on
    if (packet == "k") return Resume::Kill;          // no reply
    std::optional<Resume> go;
    std::string reply = dispatch(packet, go);
    if (go == Resume::Step || go == Resume::Continue) {
      replyPending_ = true;  // the reply is the next stop
      return *go;
    }
    if (!send(reply)) return ended_ || killed_ ? Resume::Kill : Resume::Detach;
    if (go) return *go;
  }
}

}  // namespace dosvm::gdb
