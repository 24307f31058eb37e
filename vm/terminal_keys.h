// The keys a terminal sends, as the BIOS keyboard gives them: each byte
// sequence of xterm and the VT terminals (arrows in normal and application
// mode, Home, End, PgUp, PgDn, Ins, Del, F1-F12, with Shift, Ctrl or Alt),
// ESC + key as Alt+key, UTF-8 characters as code page 437, every other byte
// as its key. A key is scan code << 8 | ASCII (ASCII 0 for an extended key).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace dosvm {

class TerminalKeys {
 public:
  // How long an ESC waits for the rest of a sequence before it counts as
  // the Esc key (what a terminal sends for one key arrives at once).
  static constexpr std::chrono::milliseconds kEscapeWait{50};

  // Takes the bytes as they arrive; every key they complete goes to `keys`,
  // in the order typed. Bytes that may begin a longer sequence are held.
  void feed(const uint8_t* bytes, size_t size, std::deque<uint16_t>& keys);
  // Whether bytes of an unfinished key are held.
  bool holding() const { return !held_.empty(); }
  // No more bytes came: what is held counts as typed (a lone ESC is Esc,
  // ESC [ is Alt+[, a sequence cut short is dropped).
  void settle(std::deque<uint16_t>& keys);

 private:
  void decode(bool final, std::deque<uint16_t>& keys);
  std::string held_;
  bool skipping_ = false;  // inside a control sequence too long for a key, to its final byte
};

// The key of one typed byte (US layout): 'a' 1E61, Enter 1C0D, Esc 011B.
uint16_t keyOfByte(uint8_t ch);

}  // namespace dosvm
