/*
 * Empties or fills errfound.log. Both functions open it truncated, so a new report replaces the
 * old one whole, and a file that cannot be opened gives false.
 */
#include "report.h"

#include <fstream>

namespace {
std::string ReportPath(const std::string& appDir) { return appDir + "/errfound.log"; }
}  // namespace

bool ClearReport(const std::string& appDir) {
  std::ofstream out(ReportPath(appDir), std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out);
}

bool WriteReport(const std::string& appDir, const BuildError& error, bool project) {
  std::ofstream out(ReportPath(appDir), std::ios::binary | std::ios::trunc);
  out << error.line << "\r\n" << error.message << "\r\n";
  if (project) out << error.file << "\r\n";
  return static_cast<bool>(out);
}
