/*
 * Reads the project file into memory, checks its fixed first four lines, then sorts the remaining
 * non-empty lines into source and assembly paths. The sections must come in order, because one
 * list pointer moves from the first to the second.
 */
#include "project.h"

#include <fstream>

namespace {
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// An option value is one field that ends at a comma or the line end.
std::string Field(const std::string& line) { return Trim(line.substr(0, line.find(','))); }
}  // namespace

bool ReadProject(const std::string& path, Project& project, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot open the project file " + path;
    return false;
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 4 || lines[0] != "Orvik Studio Project File" || lines[3] != "[Basic Files]") {
    reason = "not a project file: " + path;
    return false;
  }
  project.maxObjects = Field(lines[1]);
  project.tempStringSize = Field(lines[2]);
  std::vector<std::string>* list = &project.sources;
  for (size_t i = 4; i < lines.size(); ++i) {
    if (lines[i] == "[Assembly Files]" && list == &project.sources) {
      list = &project.assembly;
      continue;
    }
    // Ends the reading only once the assembly section has begun; what follows is ignored.
    if (lines[i] == "[Libraries]" && list == &project.assembly) break;
    if (lines[i].empty()) continue;
    list->push_back(lines[i]);
  }
  return true;
}
