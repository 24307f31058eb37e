/*
 * Maps DOS paths onto names that exist on the host, and reads and writes whole files and CR LF
 * text. Only HostPath translates a path; the functions that take a hostPath use it exactly as
 * given. WriteWhole and LineWriter both open their file through Create, so the difference between
 * Shared and Private access is made in one place. LineWriter gathers lines in memory and remembers
 * a failed write until Close reports it. When a file cannot be opened, errno holds the reason for
 * ErrnoText.
 */
#include "host/files.h"

#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {
// The entry of directory dir whose name equals name without regard to case.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  std::string probe = (dir.empty() ? std::string(".") : dir);
  struct stat st;
  std::string exact = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
  // An exact match wins before the folder is searched, so where both Prog.bas and PROG.BAS exist
  // the spelling asked for is taken. lstat also counts a dangling symbolic link as present.
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(probe.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}
}  // namespace

// Each part is matched inside the folder resolved so far: "C:\WORK\PROG.BAS" becomes
// "/WORK/PROG.BAS", then "/work" and at last "/work/prog.bas" if those are the names on disk.
std::string HostPath(std::string_view dosPath) {
  std::string p(dosPath);
  for (char& c : p)
    if (c == '\\') c = '/';
  // Only the letter and the colon go, so "C:PROG.BAS" turns into the relative "PROG.BAS".
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
    p.erase(0, 2);
  std::string out;
  size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    out = "/";
    i = 1;
  }
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    // Doubled and trailing slashes give empty parts, which are dropped.
    if (!part.empty()) {
      std::string base = out;
      if (base.size() > 1 && base.back() == '/') base.pop_back();
      std::string name = (part == "." || part == "..") ? part : MatchEntry(base, part);
      if (!out.empty() && out.back() != '/') out += '/';
      out += name;
    }
    i = j + 1;
  }
  if (out.empty()) out = ".";
  return out;
}

bool FileExists(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWhole(const std::string& hostPath, std::string& text) {
  // On Linux fopen can open a folder for reading and only the read fails, so a folder is turned
  // away here with a fitting errno.
  if (IsDirectory(hostPath)) {
    errno = EISDIR;
    return false;
  }
  std::FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (!f) return false;
  text.clear();
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool ReadLines(const std::string& hostPath, std::vector<std::string>& lines) {
  std::string text;
  if (!ReadWhole(hostPath, text)) return false;
  lines.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    size_t end = (j == std::string::npos) ? text.size() : j;
    size_t cut = end;
    // For "A\r\n\r\nB" this yields "A", "" and "B"; the test against i keeps the cut from reaching
    // back into the line before.
    if (cut > i && text[cut - 1] == '\r') --cut;
    lines.emplace_back(text, i, cut - i);
    i = (j == std::string::npos) ? text.size() : j + 1;
  }
  // A DOS end-of-file mark closes the text.
  if (!lines.empty() && lines.back() == "\x1a") lines.pop_back();
  return true;
}

namespace {
// The file opened for writing, created as the access asks.
std::FILE* Create(const std::string& hostPath, Access access) {
  if (access == Access::Shared) return std::fopen(hostPath.c_str(), "wb");
  if (unlink(hostPath.c_str()) != 0 && errno != ENOENT) return nullptr;
  // O_EXCL makes the open fail if something has taken the name again since the unlink.
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}
}  // namespace

bool WriteWhole(const std::string& hostPath, std::string_view text, Access access) {
  std::FILE* f = Create(hostPath, access);
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that it runs even after a short write; it also reports errors that show
  // up only when the stream is flushed.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink writes no closing zero, so the length must come from n.
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

std::string CurrentDir() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string HostTempDir() {
  const char* t = std::getenv("TMPDIR");
  if (t && *t) return t;
  return "/tmp";
}

std::string ErrnoText() { return std::strerror(errno); }

LineWriter::~LineWriter() { Close(); }

// The source is left with a null file_, so its destructor does not close the file a second time.
LineWriter::LineWriter(LineWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      failed_(std::exchange(other.failed_, false)) {}

LineWriter& LineWriter::operator=(LineWriter&& other) noexcept {
  if (this == &other) return *this;
  Close();
  file_ = std::exchange(other.file_, nullptr);
  path_ = std::move(other.path_);
  buffer_ = std::move(other.buffer_);
  failed_ = std::exchange(other.failed_, false);
  return *this;
}

bool LineWriter::Open(const std::string& hostPath, Access access) {
  Close();
  path_ = hostPath;
  failed_ = false;
  if (IsDirectory(hostPath)) {
    errno = EISDIR;
    return false;
  }
  file_ = Create(hostPath, access);
  buffer_.clear();
  return file_ != nullptr;
}

void LineWriter::Line(std::string_view text) {
  if (!file_) return;
  buffer_.append(text);
  buffer_.append("\r\n", 2);
  // Writes go out in blocks of about 1 MiB; until then the lines exist only in buffer_.
  if (buffer_.size() >= (1u << 20)) Drain();
}

void LineWriter::Drain() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    failed_ = true;
  buffer_.clear();
}

// A second call finds no file and repeats the earlier result, so the destructor may follow an
// explicit Close.
bool LineWriter::Close() {
  if (!file_) return !failed_;
  Drain();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}
}  // namespace host
