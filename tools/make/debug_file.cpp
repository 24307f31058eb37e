/*
 * Copies the debug file record by record: each line is split at its tabs, a "line" record gets its
 * own file and line number from the origin callback, and the fields are joined again. Output is
 * written as the input is read, so a failure midway leaves a partial copy behind.
 */
#include "debug_file.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {
// Empty fields are kept, so "a\t\tb" gives three, and an empty line gives one empty field; f[0]
// therefore always exists for the caller.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// line LABEL FILE LINE, with FILE and LINE those of the line's own file
bool MapLineRecord(std::vector<std::string>& f, const LineOrigin& origin) {
  if (f.size() < 4) return false;
  char* end = nullptr;
  long joined = std::strtol(f[3].c_str(), &end, 10);
  // The whole field must be a number: "" stops at its start and "12x" stops at the x, and both are
  // refused.
  if (end == f[3].c_str() || *end != '\0') return false;
  int line = 0;
  if (!origin(static_cast<int>(joined), f[2], line)) return false;
  f[3] = std::to_string(line);
  return true;
}
}  // namespace

bool MapDebugFile(const std::string& from, const std::string& to, const LineOrigin& origin,
                  std::string& reason) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    reason = "the compiler wrote no debug file";
    return false;
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) {
    reason = "cannot write the debug file " + to;
    return false;
  }
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = Fields(line);
    if (first && f[0] != "ORVIK-DEBUG") {
      reason = "not a debug file: " + from;
      return false;
    }
    first = false;
    if (f[0] == "line" && !MapLineRecord(f, origin)) {
      reason = "a line record of the debug file names no source line: " + line;
      return false;
    }
    for (size_t i = 0; i < f.size(); ++i) out << (i ? "\t" : "") << f[i];
    out << "\r\n";
  }
  // Closing flushes the buffer, so a late write error shows in the test below.
  out.close();
  if (!out) {
    reason = "cannot write the debug file " + to;
    return false;
  }
  return true;
}
