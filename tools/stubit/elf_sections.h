// Adds sections that are not loaded (the debug information) to a linked
// ELF32 file: their bytes and a new section-name table go after what the
// file holds, followed by the section header table with the new entries.
#pragma once

#include <string>
#include <vector>

#include "dwarf_writer.h"

namespace stubit {

// Answers "" or what is wrong with `elf`.
std::string addSections(std::vector<unsigned char>& elf, const std::vector<DebugSection>& sections);

}  // namespace stubit
