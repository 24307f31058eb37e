// nasm's listing (nasm -l) of the assembly file that became the object: the
// offset in its section of the code of a line of that file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace stubit {

// For each of `lines` (lines of the assembly file, from 1), the offset of
// the first line from it on that made code or data; a line after the last
// one that did is left out. Answers "" or why the listing cannot be read.
std::string readListing(const std::string& path, const std::vector<int>& lines, std::map<int, uint32_t>& out);

}  // namespace stubit
