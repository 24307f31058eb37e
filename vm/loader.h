// Loads the DOS executable that stubit made (exe_format.h: the stub, which
// dosvm ignores, and the payload) into guest memory: the image at its link
// base, every rule of the format checked, and its symbol table, so that a
// fault can name the nearest label.
#pragma once

#include <string>
#include <vector>

namespace dosvm {

class Machine;

// Answers "" on success, else what is wrong with the file.
std::string loadImage(Machine& m);

// The same for the bytes of the file `path` (already read): checks them and
// copies the image into the machine's guest memory (through writeSpan),
// which must be fresh (zero). It runs no code and needs no engine, so the
// fuzzing target calls it directly. Memory used is proportional to the file.
std::string loadImageBytes(Machine& m, const std::string& path, const std::vector<unsigned char>& b);

// Whether a file is a program of the kit, for SHELL: an executable of
// stubit (or one of its earlier ELF format, which loadImage refuses with a
// message to rebuild it), judged by its first bytes.
bool isExecutableFile(const std::string& path);

}  // namespace dosvm
