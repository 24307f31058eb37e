// Confinement: every file and directory operation of the program names a DOS
// path, which is resolved here inside one root directory of the host. "\" and
// "/" separate components, "C:" is the only drive and names the root, a path
// starting with a separator starts at the root, ".." never climbs above the
// root, components match existing names without regard to case (a new name
// is used as given), and a symbolic link is followed only when its target
// lies inside the root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dosvm {

// DOS error codes the resolution can give.
constexpr int kErrFileNotFound = 2, kErrPathNotFound = 3, kErrAccessDenied = 5, kErrInvalidDrive = 15;

struct ResolvedPath {
  int error = 0;                          // 0, or a DOS error code
  std::filesystem::path host;             // the host path (symbolic links resolved)
  bool exists = false;
  std::vector<std::string> components;    // the path below the root, as on disk
};

enum class Want { Existing, MayBeNew };

ResolvedPath resolveDosPath(const std::filesystem::path& root, const std::vector<std::string>& cwd,
                            const std::string& dosPath, Want want);

// The components of a host path below the root, or false when it is outside.
bool componentsBelowRoot(const std::filesystem::path& root, const std::filesystem::path& host,
                         std::vector<std::string>& out);

// "C:\DIR\NAME" for components below the root.
std::string dosPathOf(const std::vector<std::string>& components);

}  // namespace dosvm
