// Lengths of x86 instructions in 32-bit code, for the instruction budget: the
// block hook counts the instructions of each translated block once.
#pragma once

#include <cstdint>

namespace dosvm {

// Length in bytes of the instruction at `code` (at most `avail` bytes
// readable); 1 for bytes it cannot decode.
uint32_t instructionLength(const uint8_t* code, uint32_t avail);

// Number of instructions that make up `size` bytes of code.
uint32_t countInstructions(const uint8_t* code, uint32_t size);

}  // namespace dosvm
