/*
 * Checks the characters of a text before converting them, so a malformed or too large number comes
 * back as nullopt; byte counts reuse the whole-number parser.
 */
#include "option_numbers.h"

namespace dosvm {

namespace {

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<uint64_t> parseWholeNumber(const std::string& text, uint64_t max) {
  if (!allDigits(text)) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    uint64_t digit = uint64_t(c - '0');
    // Tested before multiplying: with max 255 and v 25, a digit 5 passes (25 against 25) but 6
    // fails (25 against 24).
    if (digit > max || v > (max - digit) / 10) return std::nullopt;  // above max (and never wraps)
    v = v * 10 + digit;
  }
  return v;
}

std::optional<double> parseSeconds(const std::string& text, double max) {
  size_t dot = text.find('.');
  // "5." leaves the fraction empty, which is refused below.
  std::string whole = text.substr(0, dot), fraction = dot == std::string::npos ? "0" : text.substr(dot + 1);
  if (!allDigits(whole) || !allDigits(fraction) || whole.size() > 12) return std::nullopt;
  double v = std::stod(whole + "." + fraction);
  if (v > max) return std::nullopt;
  return v;
}

std::optional<uint64_t> parseByteCount(const std::string& text, uint64_t max) {
  if (text.empty()) return std::nullopt;
  int shift = 0;
  switch (text.back()) {
    case 'K': shift = 10; break;
    case 'M': shift = 20; break;
    case 'G': shift = 30; break;
  }
  // Shifting max down first keeps the shift back within it: with max 1000, "1K" is compared with 0
  // and refused.
  std::optional<uint64_t> n = parseWholeNumber(shift ? text.substr(0, text.size() - 1) : text, max >> shift);
  if (!n) return std::nullopt;
  return *n << shift;
}

}  // namespace dosvm
