// Files of the compiler's host. A DOS path ("C:\WORK\PROG.BAS") is mapped to
// the host by turning "\" into "/", dropping a drive letter, and resolving
// each name case-insensitively against what exists; a name that matches
// nothing is kept as given, so a new file is created under that name.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace host {
std::string HostPath(std::string_view dosPath);
bool FileExists(const std::string& hostPath);
bool IsDirectory(const std::string& hostPath);
// The whole file as lines without their CR LF (or LF); false when it cannot be read.
bool ReadLines(const std::string& hostPath, std::vector<std::string>& lines);
// Calls each(line) for every line of the file, without keeping them.
template <typename Each>
bool ForEachLine(const std::string& hostPath, Each each);
bool ReadWhole(const std::string& hostPath, std::string& text);
// How a file is created: an ordinary output follows the umask; a work file
// is made anew (an old one is removed first), readable by its owner only,
// and a symbolic link in its place is refused, not followed.
enum class Access { Shared, Private };
bool WriteWhole(const std::string& hostPath, std::string_view text, Access access = Access::Shared);
std::string ExecutableDir();              // directory of the running compiler
std::string CurrentDir();                 // the current directory, "." when unknown
std::string HostTempDir();                // TMPDIR, else /tmp
std::string ErrnoText();                  // the reason of the last failed call

// A sequential output file with CR LF lines.
class LineWriter {
 public:
  LineWriter() = default;
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  LineWriter(LineWriter&& other) noexcept;
  LineWriter& operator=(LineWriter&& other) noexcept;  // closes its own file first
  bool Open(const std::string& hostPath, Access access = Access::Shared);
  bool IsOpen() const { return file_ != nullptr; }
  void Line(std::string_view text);       // text followed by CR LF
  bool Close();                           // false when a write failed
  const std::string& Path() const { return path_; }

 private:
  void Drain();                           // writes the buffer out

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string buffer_;                    // lines not yet written
  bool failed_ = false;
};
}  // namespace host

#include <string_view>
namespace host {
template <typename Each>
bool ForEachLine(const std::string& hostPath, Each each) {
  std::string text;
  if (!ReadWhole(hostPath, text)) return false;
  std::string_view all(text);
  size_t i = 0;
  while (i < all.size()) {
    size_t j = all.find('\n', i);
    size_t end = (j == std::string_view::npos) ? all.size() : j;
    size_t cut = end;
    if (cut > i && all[cut - 1] == '\r') --cut;
    std::string_view line = all.substr(i, cut - i);
    if (!(j == std::string_view::npos && line == "\x1a")) each(line);
    i = (j == std::string_view::npos) ? all.size() : j + 1;
  }
  return true;
}
}  // namespace host
