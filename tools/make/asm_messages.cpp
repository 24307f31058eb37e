/*
 * Turns line numbers of the assembled file into places in source files. Load and AddFile append
 * runs of consecutive lines to one list, which Find searches, so the runs must be added before a
 * lookup. ReadAsmMessages works apart from the map and yields the line numbers to look up.
 */
#include "asm_messages.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

bool AsmLineMap::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string first, count, file, at, step;
    // A line with fewer than five tab-separated fields is skipped without failing the load.
    if (!std::getline(fields, first, '\t') || !std::getline(fields, count, '\t') ||
        !std::getline(fields, file, '\t') || !std::getline(fields, at, '\t') ||
        !std::getline(fields, step, '\t'))
      continue;
    runs_.push_back({std::atoi(first.c_str()), std::atoi(count.c_str()), file, std::atoi(at.c_str()),
                     step == "1"});
  }
  return true;
}

void AsmLineMap::AddFile(int first, int count, const std::string& file) {
  if (count > 0) runs_.push_back({first, count, file, 1, true});
}

bool AsmLineMap::Find(int n, AsmPlace& place) const {
  // Where runs overlap, the one added first wins.
  for (const Run& r : runs_) {
    if (n < r.first || n >= r.first + r.count) continue;
    place.file = r.file;
    place.line = r.step ? r.line + (n - r.first) : r.line;
    return true;
  }
  return false;
}

std::vector<AsmMessage> ReadAsmMessages(const std::string& output, const std::string& asmName) {
  std::vector<AsmMessage> messages;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // NAME:LINE: LEVEL: TEXT
    if (line.compare(0, asmName.size(), asmName) != 0 || line.size() <= asmName.size() ||
        line[asmName.size()] != ':')
      continue;
    // For "PROG.ASM:12: error: x", at is 9, end 11 and colon 18, so the level is the 5 characters
    // from 13.
    size_t at = asmName.size() + 1, end = at;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end == at || line.compare(end, 2, ": ") != 0) continue;
    size_t colon = line.find(": ", end + 2);
    if (colon == std::string::npos) continue;
    AsmMessage m;
    m.asmLine = std::atoi(line.c_str() + at);
    m.level = line.substr(end + 2, colon - end - 2);
    m.text = line.substr(colon + 2);
    // Messages of other levels are dropped.
    if (m.level == "error" || m.level == "warning" || m.level == "fatal") messages.push_back(m);
  }
  return messages;
}
