// The debug information of a linked program in the standard form debuggers
// read (DWARF 4), made from the compiler's debug file and the addresses of
// the program's symbols: the line table (each BASIC line of each source
// file), the main program and every SUB as functions with the frame rules
// that let a debugger unwind a SUB or a GOSUB, and the BASIC names with
// their types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debug_records.h"
#include "exe_format.h"

namespace stubit {

struct DebugSection {
  std::string name;  // .debug_info, ...
  std::vector<unsigned char> bytes;
};

// The sections for the program whose symbols (sorted by address) are
// `symbols` and whose code lies in [textStart, textEnd); relative file names
// are read against `directory`. Answers "" or why the records do not fit
// the program.
std::string writeDwarf(const DebugRecords& records, const std::vector<exe::Symbol>& symbols, uint32_t textStart,
                       uint32_t textEnd, const std::string& directory, std::vector<DebugSection>& out);

}  // namespace stubit
