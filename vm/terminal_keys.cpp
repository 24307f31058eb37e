// The terminal's key sequences, decoded into BIOS keys (terminal_keys.h).
#include "terminal_keys.h"

#include <cstring>
#include <optional>

#include "terminal_text.h"

namespace dosvm {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongestSequence = 32;  // no key's control sequence is longer

// Scan codes of the ASCII characters (US layout).
uint8_t scanCodeOf(uint8_t ch) {
  static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const uint8_t firstScan[] = {0x02, 0x10, 0x1E, 0x2C};
  static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  switch (ch) {
    case 27: return 0x01;
    case 8: return 0x0E;
    case 9: return 0x0F;
    case 13: case 10: return 0x1C;
    case ' ': return 0x39;
    case '\\': case '|': return 0x2B;
  }
  for (int r = 0; r < 4; r++) {
    if (const char* p = std::strchr(rows[r], ch); p && ch) return uint8_t(firstScan[r] + (p - rows[r]));
    if (const char* p = std::strchr(shifted[r], ch); p && ch) return uint8_t(firstScan[r] + (p - shifted[r]));
  }
  if (ch >= 1 && ch <= 26) return scanCodeOf(uint8_t('a' + ch - 1));  // Ctrl+letter
  return 0;
}

// Alt with a typed byte: the scan code alone; the digit row and a few
// others have codes of their own.
std::optional<uint16_t> altKeyOf(uint8_t ch) {
  if (ch >= '1' && ch <= '9') return uint16_t((0x78 + ch - '1') << 8);
  switch (ch) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    case '\t': return 0xA500;
    case ' ': return 0x3920;
    case '\r': case '\n': return 0x1C00;
    case 127: case 8: return 0x0E00;
  }
  uint8_t scan = scanCodeOf(ch);
  if (!scan || ch == kEsc) return std::nullopt;
  return uint16_t(scan << 8);
}

// The extended keys, with their scan codes alone and with Shift, Ctrl, Alt.
enum class Named { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, F1 };
struct Codes {
  uint8_t plain, shift, ctrl, alt;
};
constexpr Codes kNamed[] = {
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4D, 0x4D, 0x74, 0x9D},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}};

// The key of an extended key with the modifier parameter of its sequence
// (1 none, then 1 + the sum of Shift 1, Alt 2, Ctrl 4). `function` 1-12
// stands for F1-F12, 0 for the named key.
uint16_t extendedKey(Named named, int function, int modifier) {
  Codes c;
  if (function >= 1 && function <= 10) {
    uint8_t i = uint8_t(function - 1);
    c = {uint8_t(0x3B + i), uint8_t(0x54 + i), uint8_t(0x5E + i), uint8_t(0x68 + i)};
  } else if (function == 11) {
    c = {0x85, 0x87, 0x89, 0x8B};
  } else if (function == 12) {
    c = {0x86, 0x88, 0x8A, 0x8C};
  } else {
    c = kNamed[int(named)];
  }
  int bits = modifier > 1 ? modifier - 1 : 0;
  uint8_t scan = (bits & 4) ? c.ctrl : (bits & 2) ? c.alt : (bits & 1) ? c.shift : c.plain;
  return uint16_t(scan << 8);
}

// The key of a final letter of CSI or SS3: arrows, Home, End, F1-F4.
std::optional<uint16_t> letterKey(char final, int modifier) {
  switch (final) {
    case 'A': return extendedKey(Named::Up, 0, modifier);
    case 'B': return extendedKey(Named::Down, 0, modifier);
    case 'C': return extendedKey(Named::Right, 0, modifier);
    case 'D': return extendedKey(Named::Left, 0, modifier);
    case 'H': return extendedKey(Named::Home, 0, modifier);
    case 'F': return extendedKey(Named::End, 0, modifier);
    case 'P': case 'Q': case 'R': case 'S': return extendedKey(Named::F1, 1 + final - 'P', modifier);
  }
  return std::nullopt;
}

// The key of CSI n ~ (VT220 editing and function keys).
std::optional<uint16_t> tildeKey(int n, int modifier) {
  switch (n) {
    case 1: case 7: return extendedKey(Named::Home, 0, modifier);
    case 2: return extendedKey(Named::Ins, 0, modifier);
    case 3: return extendedKey(Named::Del, 0, modifier);
    case 4: case 8: return extendedKey(Named::End, 0, modifier);
    case 5: return extendedKey(Named::PgUp, 0, modifier);
    case 6: return extendedKey(Named::PgDn, 0, modifier);
  }
  static const int kFunction[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};  // F1-F12
  for (int f = 0; f < 12; f++)
    if (kFunction[f] == n) return extendedKey(Named::F1, f + 1, modifier);
  return std::nullopt;
}

// A control sequence: ESC [ parameters intermediates final. Answers the
// bytes it takes (0: not complete yet) and the key, if it is one; `tooLong`
// when it is longer than any key's, its rest still to come.
size_t controlSequence(const std::string& b, std::optional<uint16_t>& key, bool& tooLong) {
  size_t i = 2;
  if (i < b.size() && b[i] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
    if (i + 1 >= b.size()) return 0;
    char f = b[i + 1];
    if (f >= 'A' && f <= 'E') key = extendedKey(Named::F1, 1 + f - 'A', 1);
    return i + 2;
  }
  int params[2] = {0, 0}, count = 0;
  for (; i < b.size(); i++) {
    if (i >= kLongestSequence) return tooLong = true, i;  // no key: its rest is skipped
    uint8_t ch = uint8_t(b[i]);
    if (ch >= '0' && ch <= '9') {
      if (count < 2) params[count] = params[count] * 10 + (ch - '0');
      if (params[0] > 9999 || params[1] > 9999) params[0] = params[1] = 9999;
      continue;
    }
    if (ch == ';') {
      count++;
      continue;
    }
    if (ch >= 0x20 && ch <= 0x3F) continue;  // other parameter and intermediate bytes
    break;
  }
  if (i >= b.size()) return 0;
  char final = b[i];
  int modifier = count >= 1 ? params[1] : 1;
  if (final == '~') key = tildeKey(params[0], modifier);
  else if (final == 'Z') key = 0x0F00;  // Shift+Tab
  else if (params[0] <= 1) key = letterKey(final, modifier);  // CSI 1 ; m A: "1" only (12;40R is a report)
  return i + 1;  // any other sequence (a report of the terminal's) is dropped
}

// ESC O x: keys of the application mode (arrows, Home, End, F1-F4, the
// keypad's Enter and digits).
std::optional<uint16_t> applicationKey(char x) {
  if (x == 'M') return 0x1C0D;
  if (x >= 'p' && x <= 'y') return keyOfByte(uint8_t('0' + x - 'p'));
  return letterKey(x, 1);
}

// The length of the UTF-8 character that starts with `lead` (0: no lead byte).
size_t utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A UTF-8 character: its code page 437 byte with scan code 0, as the BIOS
// gives a character typed on the keypad with Alt.
size_t utf8Key(const std::string& b, std::optional<uint16_t>& key) {
  size_t n = utf8Length(uint8_t(b[0]));
  if (n == 0) return 1;  // not a character: dropped
  if (b.size() < n) return 0;
  uint32_t c = uint8_t(b[0]) & (0x7F >> n);
  for (size_t i = 1; i < n; i++) {
    if ((uint8_t(b[i]) & 0xC0) != 0x80) return i;  // broken: dropped up to here
    c = c << 6 | (uint8_t(b[i]) & 0x3F);
  }
  if (std::optional<uint8_t> ch = cp437Of(c)) key = *ch;
  return n;
}

}  // namespace

uint16_t keyOfByte(uint8_t ch) { return uint16_t(uint16_t(scanCodeOf(ch)) << 8 | ch); }

namespace {

// A byte the terminal sends for a key: Enter may come as LF, Backspace as DEL.
uint16_t typedKey(uint8_t ch) {
  if (ch == '\n') ch = '\r';
  if (ch == 127) ch = 8;
  return keyOfByte(ch);
}

}  // namespace

void TerminalKeys::feed(const uint8_t* bytes, size_t size, std::deque<uint16_t>& keys) {
  held_.append(reinterpret_cast<const char*>(bytes), size);
  decode(false, keys);
}

void TerminalKeys::settle(std::deque<uint16_t>& keys) { decode(true, keys); }

// Takes one key after another from the front of what is held. Without
// `final` an unfinished sequence stays held for more bytes; with it, it
// is taken as it is.
void TerminalKeys::decode(bool final, std::deque<uint16_t>& keys) {
  while (!held_.empty()) {
    const std::string& b = held_;
    if (skipping_) {  // the rest of an over-long control sequence, to its final byte
      uint8_t ch = uint8_t(b[0]);
      skipping_ = ch >= 0x20 && ch <= 0x3F;
      held_.erase(0, 1);
      continue;
    }
    std::optional<uint16_t> key;
    size_t used;
    uint8_t first = uint8_t(b[0]);
    if (first >= 0x80) {
      used = utf8Key(b, key);
    } else if (first != kEsc) {
      key = typedKey(first), used = 1;
    } else if (b.size() == 1) {
      key = keyOfByte(kEsc), used = final;
    } else if (b[1] == '[') {
      used = controlSequence(b, key, skipping_);
      if (!used && final) {
        if (b.size() == 2) key = 0x1A00;  // Alt+[
        used = b.size();
      }
    } else if (b[1] == 'O') {
      if (b.size() == 2) key = 0x1800, used = final ? 2 : 0;  // Alt+O, when nothing follows
      else if ((key = applicationKey(b[2]))) used = 3;
      else key = 0x1800, used = 2;  // Alt+O, then the next byte on its own
    } else if (uint8_t(b[1]) == kEsc || uint8_t(b[1]) >= 0x80) {
      key = keyOfByte(kEsc), used = 1;  // Esc, then what follows on its own
    } else {
      key = altKeyOf(uint8_t(b[1])), used = 2;
    }
    if (!used) {
      if (!final) return;
      used = b.size();  // a character cut short
      key.reset();
    }
    if (key) keys.push_back(*key);
    held_.erase(0, used);
  }
}

}  // namespace dosvm
