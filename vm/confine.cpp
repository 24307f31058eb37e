/*
 * Turns a DOS path into a host path in two passes. The first works on text alone, cancelling dot
 * components against the starting directory; the second walks what is left on disk, matching names
 * and resolving links. Link targets come back in canonical form and are compared with the root
 * component by component, so the root must be canonical too.
 */
#include "confine.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace dosvm {

namespace fs = std::filesystem;

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
         });
}

bool validComponent(const std::string& c) {
  for (unsigned char ch : c)
    if (ch < 0x20 || std::string("<>|\"*?:").find(char(ch)) != std::string::npos) return false;
  return true;
}

// The entry of `dir` named `name` without regard to case; "" if none.
std::string findEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // An exact match wins over other spellings. The link itself is examined, not its target, so a
  // dangling link still counts as an entry.
  if (fs::exists(fs::symlink_status(dir / name, ec))) return name;
  std::string best;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    // Several names may differ only in case; taking the smallest in byte order makes the choice
    // independent of directory order: "readme" picks "README" over "Readme".
    if (sameIgnoringCase(n, name) && (best.empty() || n < best)) best = n;
  }
  return best;
}

// Compares whole components, so /a/root2 is not inside /a/root. The root itself counts as inside.
bool inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *r != *q) return false;
  return true;
}

}  // namespace

bool componentsBelowRoot(const fs::path& root, const fs::path& host, std::vector<std::string>& out) {
  if (!inside(root, host)) return false;
  out.clear();
  auto q = host.begin();
  for (auto r = root.begin(); r != root.end(); ++r) ++q;
  for (; q != host.end(); ++q)
    if (!q->empty()) out.push_back(q->string());
  return true;
}

std::string dosPathOf(const std::vector<std::string>& components) {
  std::string out = "C:\\";
  // Separators go only between components, so an empty list gives "C:\" and getDirectory can
  // always cut three characters.
  for (size_t i = 0; i < components.size(); i++) out += (i ? "\\" : "") + components[i];
  return out;
}

ResolvedPath resolveDosPath(const fs::path& root, const std::vector<std::string>& cwd, const std::string& dosPath,
                            Want want) {
  ResolvedPath res;
  std::string path = dosPath;
  if (path.size() >= 2 && path[1] == ':') {
    if (std::toupper(uint8_t(path[0])) != 'C') return res.error = kErrInvalidDrive, res;
    path = path.substr(2);
  }
  if (path.empty()) return res.error = kErrPathNotFound, res;

  // Lexical steps first: "." and ".." against the starting directory.
  std::vector<std::string> steps;
  bool fromRoot = path[0] == '\\' || path[0] == '/';
  // "C:NAME" has lost its drive by now and is relative, like "NAME".
  if (!fromRoot) steps = cwd;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    std::string c = path.substr(start, end - start);
    start = end + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (steps.empty()) return res.error = kErrAccessDenied, res;  // above the root
      // The cancelled name is never looked up, so "NOSUCH\.." succeeds, and ".." after a link
      // leads back to the directory holding the link.
      steps.pop_back();
      continue;
    }
    if (!validComponent(c)) return res.error = kErrPathNotFound, res;
    steps.push_back(c);
  }

  // Then on disk, one component at a time, following links that stay inside.
  fs::path at = root;
  std::error_code ec;
  for (size_t i = 0; i < steps.size(); i++) {
    bool last = i + 1 == steps.size();
    std::string name = findEntry(at, steps[i]);
    if (name.empty()) {
      // Only the last component may be new; a missing directory before it is an error even for
      // Want::MayBeNew.
      if (!last) return res.error = kErrPathNotFound, res;
      if (want == Want::Existing) return res.error = kErrFileNotFound, res;
      at /= steps[i];  // a new name, as given
      res.exists = false;
      componentsBelowRoot(root, at, res.components);
      res.host = at;
      return res;
    }
    fs::path next = at / name;
    if (fs::is_symlink(fs::symlink_status(next, ec))) {
      fs::path target = fs::canonical(next, ec);
      if (ec) return res.error = last ? kErrFileNotFound : kErrPathNotFound, res;  // dangling
      if (!inside(root, target)) return res.error = kErrAccessDenied, res;
      next = target;
    }
    if (!last && !fs::is_directory(next, ec)) return res.error = kErrPathNotFound, res;
    at = next;
  }
  // A path naming the root has no steps and arrives here with empty components, which
  // removeDirectory relies on to recognise the root.
  res.exists = true;
  res.host = at;
  componentsBelowRoot(root, at, res.components);
  return res;
}

}  // namespace dosvm
