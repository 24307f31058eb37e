// INT 16h, the keyboard BIOS, and where keystrokes come from: the --keys
// text first, then the terminal when standard input is one (its sequences
// decoded by terminal_keys.cpp). Without either,
// a wait for a key answers CR at once and a test for a key finds none.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services.h"
#include "terminal_keys.h"
#include "window.h"

namespace dosvm {

namespace {

constexpr uint16_t kEnterKey = 0x1C0D;
constexpr size_t kKeyQueueMax = 256;  // keys waiting, beyond which INT 16h AH=05h refuses one

uint16_t keyOf(uint8_t ch) { return keyOfByte(ch); }  // terminal_keys.cpp

// Named keys for --keys: \[up], \[f1] ...
struct NamedKey {
  const char* name;
  uint16_t key;
};
constexpr NamedKey kNamedKeys[] = {
    {"up", 0x4800},    {"down", 0x5000},  {"left", 0x4B00}, {"right", 0x4D00}, {"home", 0x4700},
    {"end", 0x4F00},   {"pgup", 0x4900},  {"pgdn", 0x5100}, {"ins", 0x5200},   {"del", 0x5300},
    {"f1", 0x3B00},    {"f2", 0x3C00},    {"f3", 0x3D00},   {"f4", 0x3E00},    {"f5", 0x3F00},
    {"f6", 0x4000},    {"f7", 0x4100},    {"f8", 0x4200},   {"f9", 0x4300},    {"f10", 0x4400},
    {"f11", 0x8500},   {"f12", 0x8600},
};

// ---- the terminal, in raw mode while the program reads keys ----

struct termios savedTerminal;
bool terminalRaw = false;
TerminalKeys terminalKeys;  // the bytes of a key not yet complete
std::chrono::steady_clock::time_point lastTerminalByte;  // when the terminal last sent one

void restoreTerminal() {
  if (terminalRaw) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  terminalRaw = false;
}

void onSignal(int sig) {
  restoreTerminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void enterRawMode() {
  if (terminalRaw || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  struct termios raw = savedTerminal;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_iflag &= ~(ICRNL | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  terminalRaw = true;
  std::atexit(restoreTerminal);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, onSignal);  // output to a pipe whose reader is gone: the terminal back, then the usual end
}

bool terminalHasInput(int timeoutMs) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

// Reads what the terminal has sent (waiting up to `timeoutMs` for it) and
// decodes it into the queue, every key in the order typed. An unfinished
// sequence (a lone ESC) counts as typed once no byte has come for the
// decoder's wait.
void readTerminal(Session& s, int timeoutMs) {
  if (terminalHasInput(timeoutMs)) {
    uint8_t bytes[256];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) {
      terminalKeys.settle(s.keys);
      s.stdinTerminal = false;  // end of input: behave as without a terminal
      return;
    }
    terminalKeys.feed(bytes, size_t(n), s.keys);
    lastTerminalByte = std::chrono::steady_clock::now();
  }
  if (terminalKeys.holding() && std::chrono::steady_clock::now() - lastTerminalByte >= TerminalKeys::kEscapeWait)
    terminalKeys.settle(s.keys);
}

}  // namespace

std::deque<uint16_t> decodeKeys(const std::string& text, std::string& error) {
  std::deque<uint16_t> keys;
  for (size_t i = 0; i < text.size(); i++) {
    uint8_t ch = uint8_t(text[i]);
    if (ch != '\\' || i + 1 >= text.size()) {
      keys.push_back(keyOf(ch));
      continue;
    }
    char e = text[++i];
    switch (e) {
      case 'r': keys.push_back(keyOf('\r')); break;
      case 'n': keys.push_back(keyOf('\n')); break;
      case 't': keys.push_back(keyOf('\t')); break;
      case 'e': keys.push_back(keyOf(27)); break;
      case 'b': keys.push_back(keyOf(8)); break;
      case '\\': keys.push_back(keyOf('\\')); break;
      case 'x': {
        if (i + 2 >= text.size() || !std::isxdigit(uint8_t(text[i + 1])) || !std::isxdigit(uint8_t(text[i + 2]))) {
          error = "\\x needs two hexadecimal digits";
          return {};
        }
        unsigned long value = std::stoul(text.substr(i + 1, 2), nullptr, 16);
        keys.push_back(keyOf(uint8_t(value)));
        i += 2;
        break;
      }
      case '[': {
        size_t end = text.find(']', i);
        std::string name = end == std::string::npos ? "" : text.substr(i + 1, end - i - 1);
        bool found = false;
        for (const NamedKey& k : kNamedKeys)
          if (name == k.name) keys.push_back(k.key), found = true;
        if (!found) {
          error = "unknown key name \\[" + name + "]";
          return {};
        }
        i = end;
        break;
      }
      default:
        error = std::string("unknown escape \\") + e;
        return {};
    }
  }
  return keys;
}

bool keyPeek(Machine& m, uint16_t& key) {
  Session& s = m.s;
  if (s.keys.empty()) windowPoll(m);  // keys typed into the window
  if (s.keys.empty() && s.stdinTerminal) {
    enterRawMode();
    readTerminal(s, 0);
  }
  if (s.keys.empty()) return false;
  key = s.keys.front();
  return true;
}

uint16_t keyWait(Machine& m) {
  Session& s = m.s;
  if (s.stdinTerminal) s.out.flush();  // show the prompt to the person typing
  while (s.keys.empty() && windowIsOpen() && m.stop == StopKind::None) {  // keys from the window
    windowWait(m, 20);
    if (s.deadline && std::chrono::steady_clock::now() >= *s.deadline) return kEnterKey;
  }
  while (s.keys.empty() && s.stdinTerminal) {
    enterRawMode();
    readTerminal(s, terminalKeys.holding() ? 10 : 50);
    if (s.deadline && std::chrono::steady_clock::now() >= *s.deadline) return kEnterKey;
  }
  if (s.keys.empty()) return kEnterKey;
  uint16_t key = s.keys.front();
  s.keys.pop_front();
  m.ports.lastScan = uint8_t(key >> 8);
  return key;
}

namespace {

// INT 16h AH=00h: wait for a key and read it (also AH=10h)
void readKey(Machine& m) { m.r.setAx(keyWait(m)); }

// INT 16h AH=01h: test for a key (ZF=1: none; else AX, left in the buffer; also AH=11h)
void testKey(Machine& m) {
  uint16_t key;
  bool present = keyPeek(m, key);
  m.setZero(!present);
  if (present) m.r.setAx(key);
}

// INT 16h AH=02h: shift flags (none held)
void shiftFlags(Machine& m) { m.r.setAl(0); }

// INT 16h AH=05h: store a keystroke (CX) in the buffer (AL=0; AL=1 when it
// is full: kKeyQueueMax keys waiting, those of --keys included)
void storeKey(Machine& m) {
  if (m.s.keys.size() >= kKeyQueueMax) return m.r.setAl(1);
  m.s.keys.push_back(m.r.cx());
  m.r.setAl(0);
}

}  // namespace

const std::vector<ServiceEntry> kKeyboardServices = {
    {0x00, readKey, "read key"},        {0x10, readKey, "read extended key"},
    {0x01, testKey, "test for key"},    {0x11, testKey, "test for extended key"},
    {0x02, shiftFlags, "shift flags"},  {0x12, shiftFlags, "extended shift flags"},
    {0x05, storeKey, "store keystroke"},
};

}  // namespace dosvm
