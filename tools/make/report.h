// The error report errfound.log in the application directory: empty when the
// build succeeded; otherwise the line number as the first field of line 1,
// the message as line 2 and, for a project, the file's path as line 3.
#pragma once
#include <string>

struct BuildError {
  int line = 0;            // line in the file named below; 0 when no line applies
  std::string message;
  std::string file;        // path as it stands in the project file ("" for a document)
};

bool ClearReport(const std::string& appDir);
bool WriteReport(const std::string& appDir, const BuildError& error, bool project);
