/*
 * Turns a tab-separated text file into the vectors of a DebugRecords. The header line is checked
 * first; each later line is split and appended as one record. The first damaged line ends the
 * reading, and records appended before it stay in the result.
 */
#include "debug_records.h"

#include <cstdlib>
#include <fstream>

namespace stubit {

namespace {

// Gives at least one field, so f[0] exists even for an empty line; "a\t\tb" gives "a", "" and "b".
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// One record into `out`; false when a record of a known kind lacks fields.
bool take(const std::vector<std::string>& f, DebugRecords& out) {
  if (f[0] == "line") {
    if (f.size() < 4) return false;
    char* end = nullptr;
    long n = std::strtol(f[3].c_str(), &end, 10);
    // The whole field must be a number: "12x" stops at the x, and an empty field leaves end at its
    // start.
    if (end == f[3].c_str() || *end != '\0' || n < 1) return false;
    out.lines.push_back({f[1], f[2], int(n)});
  } else if (f[0] == "name") {
    if (f.size() < 5) return false;
    // The size check leaves at least one symbol, so symbols[0] exists.
    out.names.push_back({f[1], f[2], f[3], std::vector<std::string>(f.begin() + 4, f.end())});
  } else if (f[0] == "sub") {
    if (f.size() < 3) return false;
    out.subs.push_back({f[1], f[2]});
  } else if (f[0] == "stack") {
    if (f.size() < 3) return false;
    char* end = nullptr;
    long n = std::strtol(f[2].c_str(), &end, 10);
    if (end == f[2].c_str() || *end != '\0' || n < 0 || n > 0xFFFF) return false;
    out.stack.push_back({f[1], int(n)});
  } else if (f[0] == "end") {
    if (f.size() < 2) return false;
    out.end = f[1];
  }
  return true;
}

}  // namespace

std::string readDebugRecords(const std::string& path, DebugRecords& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open the debug file " + path;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // Binary mode can leave the CR of a CRLF line, which would stick to the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = fields(line);
    if (first) {
      if (f.size() < 2 || f[0] != "ORVIK-DEBUG") return path + " is not a debug file";
      if (f[1] != "1") return path + ": a debug file of version " + f[1] + " cannot be read";
      first = false;
      continue;
    }
    if (!take(f, out)) return path + ": a damaged record: " + line;
  }
  // Still set only when no line was read.
  if (first) return path + " is not a debug file";
  return "";
}

}  // namespace stubit
