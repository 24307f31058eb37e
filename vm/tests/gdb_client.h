// The client end of the GDB remote protocol, for the tests: sends packets
// as gdb does and reads and checks the answers (gtest expectations).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gdb_server.h"

class GdbClient {
 public:
  explicit GdbClient(int fd = -1) : fd_(fd) {}
  int fd() const { return fd_; }
  void setFd(int fd) { fd_ = fd; }

  void raw(const std::string& bytes) {
    ASSERT_EQ(ssize_t(bytes.size()), write(fd_, bytes.data(), bytes.size()));
  }
  // The next byte; '\0' when the connection ended or stayed silent.
  char byte() {
    char c = 0;
    if (read(fd_, &c, 1) != 1) return '\0';
    return c;
  }
  // One reply packet, its checksum checked, acknowledged; "<no reply>"
  // when the connection ended before it.
  std::string reply() {
    char c;
    while ((c = byte()) != '$') {
      if (c == '\0') return "<no reply>";
      EXPECT_TRUE(c == '+' || c == '-') << int(c);
    }
    std::string body;
    while ((c = byte()) != '#') {
      if (c == '\0') return "<no reply>";
      body += c;
    }
    std::string sum{byte(), byte()};
    unsigned total = 0;
    for (char b : body) total += uint8_t(b);
    char want[3];
    std::snprintf(want, sizeof want, "%02x", total & 0xFF);
    EXPECT_EQ(want, sum) << body;
    raw("+");
    return body;
  }
  // Sends one packet, expects its acknowledgement and gives the reply.
  std::string ask(const std::string& data) {
    send(data);
    return reply();
  }
  void send(const std::string& data) {
    raw(dosvm::gdb::Server::frame(data));
    EXPECT_EQ('+', byte()) << data;
  }

 private:
  int fd_;
};

// A 32-bit value as the protocol carries it: its bytes in target order.
inline std::string hex32(uint32_t v) {
  char t[9];
  std::snprintf(t, sizeof t, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
  return t;
}
