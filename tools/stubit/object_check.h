// The check of stubit's input: whether the bytes of EXE are an ELF32 i386
// relocatable object that ld can link, without running anything, so that
// the fuzzing target and stubit's main() share it.
#pragma once

#include <string>
#include <vector>

namespace stubit {

// Answers "" when the bytes are such an object, and sets hasStart when it
// defines a global _start; else what is wrong, naming `path`.
std::string checkObject(const std::string& path, const std::vector<unsigned char>& b, bool& hasStart);

}  // namespace stubit
