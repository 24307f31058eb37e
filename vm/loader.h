// Loads the ELF32 executable that stubit made into guest memory and reads its
// symbol table, so that a fault can name the nearest label.
#pragma once

#include <string>

namespace dosvm {

class Machine;

// Answers "" on success, else what is wrong with the file.
std::string loadImage(Machine& m);

// Whether a file is an executable that loadImage would take (its header says so).
bool isExecutableFile(const std::string& path);

}  // namespace dosvm
