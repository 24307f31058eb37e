// The project file: a header line, the two build options, the source files
// and the assembly files.
#pragma once
#include <string>
#include <vector>

struct Project {
  std::string maxObjects;       // line 2, the first field without blanks
  std::string tempStringSize;   // line 3, likewise
  std::vector<std::string> sources;   // paths as written, in project order
  std::vector<std::string> assembly;
};

// Reads the project file; false with a reason when it is not one.
bool ReadProject(const std::string& path, Project& project, std::string& reason);
