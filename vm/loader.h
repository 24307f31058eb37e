// Loads the ELF32 executable that stubit made into guest memory and reads its
// symbol table, so that a fault can name the nearest label.
#pragma once

#include <string>
#include <vector>

namespace dosvm {

class Machine;

// Answers "" on success, else what is wrong with the file.
std::string loadImage(Machine& m);

// The same for the bytes of the file `path` (already read): checks them and
// copies the image into m.ram, which must be m.ramSize bytes. It runs no
// code and needs no engine, so the fuzzing target calls it directly.
std::string loadImageBytes(Machine& m, const std::string& path, const std::vector<unsigned char>& b);

// Whether a file is an executable that loadImage would take (its header says so).
bool isExecutableFile(const std::string& path);

}  // namespace dosvm
