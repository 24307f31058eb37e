// The optimiser of -O: improves the compiled code of Code.txt (placeholders
// already resolved) in place before the output pass writes it. Rules and
// limits: compiler/optimise/README.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// lines: the code, one instruction, label or comment a line; raw[i] is 1 for
// a line of the user's own assembler, which stays exactly as written. A line
// the optimiser drops comes back empty.
void OptimiseCode(std::vector<std::string>& lines, const std::vector<uint8_t>& raw);
