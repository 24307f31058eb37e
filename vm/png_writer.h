// Writes a picture as an 8-bit RGB PNG file (libpng).
#pragma once

#include <string>

namespace dosvm {

struct Picture;

// Answers "" on success, else what went wrong.
std::string writePng(const Picture& picture, const std::string& path);

}  // namespace dosvm
