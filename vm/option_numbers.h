// Strict reading of the numbers in dosvm's options: decimal digits only (no
// sign, blanks, exponent or other base), within a stated maximum. Anything
// else - "nan", "inf", "-1", "5s", "1e3", an empty text - is no number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dosvm {

// DIGITS, at most `max`.
std::optional<uint64_t> parseWholeNumber(const std::string& text, uint64_t max);
// DIGITS[.DIGITS] seconds, at most `max`.
std::optional<double> parseSeconds(const std::string& text, double max);
// DIGITS[K|M|G]: bytes, or KiB, MiB, GiB; at most `max` bytes.
std::optional<uint64_t> parseByteCount(const std::string& text, uint64_t max);

}  // namespace dosvm
