#include "listing.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace stubit {

namespace {

// A listing line: "%6d %08X bytes source", the offset and bytes left out on
// a line that makes nothing. False for a line that is none of these.
bool parseLine(const std::string& text, int& number, bool& hasOffset, uint32_t& offset) {
  const char* p = text.c_str();
  char* end = nullptr;
  long n = std::strtol(p, &end, 10);
  if (end == p || n < 1) return false;
  number = int(n);
  p = end;
  while (*p == ' ') p++;
  hasOffset = false;
  for (int i = 0; i < 8; i++)
    if (!std::isxdigit(static_cast<unsigned char>(p[i]))) return true;
  if (p[8] != ' ' && p[8] != '\0') return true;
  offset = uint32_t(std::strtoul(std::string(p, 8).c_str(), nullptr, 16));
  hasOffset = true;
  return true;
}

}  // namespace

std::string readListing(const std::string& path, const std::vector<int>& lines, std::map<int, uint32_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open the listing " + path;
  std::vector<int> wanted = lines;
  std::sort(wanted.begin(), wanted.end());
  size_t next = 0;
  std::string text;
  while (next < wanted.size() && std::getline(in, text)) {
    int number;
    bool hasOffset;
    uint32_t offset;
    if (!parseLine(text, number, hasOffset, offset) || !hasOffset) continue;
    while (next < wanted.size() && wanted[next] <= number) out[wanted[next++]] = offset;
  }
  return "";
}

}  // namespace stubit
