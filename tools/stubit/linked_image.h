// Reads what `ld -q` linked: the loaded sections as one image (code at the
// base, then data, then the zero-filled part), the absolute address fields
// that its relocations name, and every label, for the executable format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exe_format.h"

namespace stubit {

struct LinkedImage {
  uint32_t entry = 0;
  std::vector<unsigned char> image;   // code, then data (stored bytes)
  uint32_t codeSize = 0;              // page-aligned, <= image.size()
  uint32_t zeroSize = 0;              // bss after the image
  std::vector<uint32_t> relocations;  // offsets from the image start, ascending
  std::vector<exe::Symbol> symbols;   // sorted by address
};

// Reads the ELF32 executable `elf` linked at `base` (named `path` in the
// messages); answers "" or what is wrong.
std::string readLinked(const std::string& path, const std::vector<unsigned char>& elf, uint32_t base,
                       LinkedImage& out);

}  // namespace stubit
