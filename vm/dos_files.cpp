// INT 21h file functions by handle. Handles 0-4 are the DOS devices (console
// input, console output, standard error, AUX and PRN); files get 5 and up.
// Every name is resolved inside the root (root_paths.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "services.h"
#include "trace.h"

namespace dosvm {

namespace {

constexpr int kConsoleIn = -2, kConsoleOut = -3, kConsoleErr = -4, kNullDevice = -5, kFree = -1;
constexpr size_t kMaxHandles = 64;
constexpr uint16_t kErrInvalidFunction = 1, kErrTooManyOpen = 4, kErrInvalidHandle = 6, kErrFileExists = 80;

uint16_t dosError(int err) {
  switch (err) {
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EEXIST: return kErrFileExists;
    case EMFILE: case ENFILE: return kErrTooManyOpen;
    case ENAMETOOLONG: return kErrPathNotFound;
    default: return kErrAccessDenied;
  }
}

// The host fd of an open DOS handle, or the device code; kFree if none.
int handleOf(Machine& m, uint16_t h) { return h < m.handles.size() ? m.handles[h] : kFree; }

int newHandle(Machine& m, int fd) {
  for (size_t h = 5; h < kMaxHandles; h++) {
    if (h >= m.handles.size()) m.handles.resize(h + 1, kFree);
    if (m.handles[h] == kFree) {
      m.handles[h] = fd;
      return int(h);
    }
  }
  return -1;
}

// The read-only attribute is kept as the file's mode bits: a file without
// its owner's write bit is read-only.
constexpr uint16_t kAttrReadOnly = 0x01;
bool readOnly(mode_t mode) { return S_ISREG(mode) && !(mode & S_IWUSR); }

// Opens a resolved name with host flags and answers the new DOS handle in AX.
// Only regular files open; a new one counts against --max-files and gets
// the read-only attribute when `attributes` has it (its handle may still
// write, as on DOS). A read-only file does not open for writing (checked
// here: the host's own check does not hold for root).
void openResolved(Machine& m, const ResolvedPath& p, int flags, uint16_t attributes = 0) {
  bool creates = !p.exists && (flags & O_CREAT);
  if (creates && !limitAllowsCreate(m)) return;
  if (p.exists && (flags & O_ACCMODE) != O_RDONLY && readOnly(p.mode)) return m.failWith(kErrAccessDenied);
  int fd = openConfined(p, flags, (attributes & kAttrReadOnly) ? 0444 : 0644);
  if (fd < 0) return m.failWith(dosError(-fd));
  if (creates) countCreated(m);
  struct stat st;
  if (!creates && (attributes & kAttrReadOnly) && fstat(fd, &st) == 0) fchmod(fd, st.st_mode & 07555);
  int h = newHandle(m, fd);
  if (h < 0) {
    close(fd);
    return m.failWith(kErrTooManyOpen);
  }
  DOSVM_TRACE(kTraceDos, "open %s -> handle %d", p.host.c_str(), h);
  m.r.eax = uint32_t(h);
  m.succeed();
}

int accessFlags(uint8_t mode) {
  switch (mode & 7) {
    case 0: return O_RDONLY;
    case 1: return O_WRONLY;
    default: return O_RDWR;
  }
}

// A device opened by name: NUL the null device, CON the console (reading
// the keyboard unless opened for writing only).
void openDevice(Machine& m, DosDevice device, int flags) {
  int code = device == DosDevice::Nul ? kNullDevice : (flags & O_ACCMODE) == O_WRONLY ? kConsoleOut : kConsoleIn;
  int h = newHandle(m, code);
  if (h < 0) return m.failWith(kErrTooManyOpen);
  m.r.eax = uint32_t(h);
  m.succeed();
}

// INT 21h AH=3Ch: create or truncate file (DS:EDX name, CX attributes)
void createFile(Machine& m) {
  ResolvedPath p;
  DosDevice device;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::MayBeNew, p, &device)) return;
  if (device != DosDevice::None) return openDevice(m, device, O_RDWR);
  openResolved(m, p, O_RDWR | O_CREAT | O_TRUNC, m.r.cx());
}

// INT 21h AH=5Bh: create new file (fails when it exists; CX attributes)
void createNewFile(Machine& m) {
  ResolvedPath p;
  DosDevice device;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::MayBeNew, p, &device)) return;
  if (device != DosDevice::None) return openDevice(m, device, O_RDWR);
  if (p.exists) return m.failWith(kErrFileExists);
  openResolved(m, p, O_RDWR | O_CREAT | O_EXCL, m.r.cx());
}

// INT 21h AH=3Dh: open existing file (DS:EDX name, AL access mode)
void openFile(Machine& m) {
  ResolvedPath p;
  DosDevice device;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, p, &device)) return;
  if (device != DosDevice::None) return openDevice(m, device, accessFlags(m.r.al()));
  openResolved(m, p, accessFlags(m.r.al()));
}

// INT 21h AH=3Eh: close file (BX handle)
void closeFile(Machine& m) {
  uint16_t h = m.r.bx();
  int fd = handleOf(m, h);
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  if (fd >= 0) close(fd);
  m.handles[h] = kFree;
  m.succeed();
}

// INT 21h AH=3Fh: read from file or device (BX handle, ECX count, DS:EDX buffer; EAX read)
void readFile(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  uint32_t p = m.linear(m.r.ds, m.r.edx), n = m.r.ecx;
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  uint8_t* buf = m.writeSpan(p, n);
  if (!buf) return m.badPointer(p, n);
  if (fd == kConsoleIn) {  // a line from the keyboard, echoed, ending in CR LF
    uint32_t got = 0;
    while (got < n) {
      uint8_t ch = uint8_t(keyWait(m));
      if (ch == 8) {
        if (got) got--, consoleWrite(m, 8), consoleWrite(m, ' '), consoleWrite(m, 8);
        continue;
      }
      consoleWrite(m, ch);
      buf[got++] = ch;
      if (ch == '\r') {
        consoleWrite(m, '\n');
        if (got < n) buf[got++] = '\n';
        break;
      }
    }
    m.r.eax = got;
    return m.succeed();
  }
  if (fd < 0) {
    m.r.eax = 0;
    return m.succeed();
  }
  ssize_t got = read(fd, buf, n);
  if (got < 0) return m.failWith(kErrAccessDenied);
  m.codeRewritten(p, uint32_t(got));  // the bytes may be code to run
  m.r.eax = uint32_t(got);
  m.succeed();
}

// The DOS name of the file open as `fd`, for a message.
std::string nameOfOpenFile(Machine& m, int fd) {
  std::error_code ec;
  std::filesystem::path host = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  std::vector<std::string> below;
  if (ec || !componentsBelowRoot(m.s.root.path, host, below)) return "a file";
  return dosPathOf(below);
}

// A write or a cut of a file failed with `error`. A handle not open for
// writing is the program's error (access denied, while nothing is written
// yet); anything else the host could not do ends the run (exit kExitOutput).
void writeFailed(Machine& m, int fd, int error, bool nothingWritten = true) {
  if ((error == EBADF || error == EINVAL) && nothingWritten) return m.failWith(kErrAccessDenied);
  m.stopWith(StopKind::Output, kExitOutput, "cannot write " + nameOfOpenFile(m, fd) + ": " + std::strerror(error));
  m.s.aborted = StopKind::Output;
}

// Writes all `n` bytes to a file; false when it could not (writeFailed
// has answered or ended the run, once the bytes that fit are written).
bool writeAll(Machine& m, int fd, const uint8_t* buf, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    ssize_t put = write(fd, buf + done, n - done);
    if (put > 0) {
      done += uint32_t(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    writeFailed(m, fd, put < 0 ? errno : EIO, done == 0);
    return false;
  }
  return true;
}

// INT 21h AH=40h: write to file or device (BX handle, ECX count, DS:EDX data;
// EAX written). A count of 0 cuts the file at its position. The bytes count
// against --max-disk-bytes; after the write (and every 64 K characters to
// the console) the deadline is looked at.
void writeFile(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  uint32_t p = m.linear(m.r.ds, m.r.edx), n = m.r.ecx;
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  const uint8_t* buf = m.readSpan(p, n);
  if (!buf) return m.badPointer(p, n);
  if (fd == kConsoleOut || fd == kConsoleIn || fd == kConsoleErr) {
    auto put = fd == kConsoleErr ? consoleWriteError : consoleWrite;
    for (uint32_t i = 0; i < n; i++) {
      put(m, buf[i]);
      if (!serviceInTimeAt(m, i)) return;
    }
  } else if (fd >= 0) {
    struct stat st;
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0 || fstat(fd, &st) != 0) return m.failWith(kErrAccessDenied);
    // What the disk takes: the bytes, or how far the file grows past its end.
    uint64_t end = uint64_t(pos) + n, size = uint64_t(st.st_size);
    if (!limitAllowsWrite(m, std::max<uint64_t>(n, end > size ? end - size : 0))) return;
    if (n == 0) {
      if (ftruncate(fd, pos) != 0) return writeFailed(m, fd, errno);
    } else if (!writeAll(m, fd, buf, n)) {
      return;
    }
  }
  m.r.eax = n;
  m.succeed();
  serviceInTime(m);  // a program that writes in a loop stops at the deadline
}

// INT 21h AH=41h: delete file (DS:EDX name)
void deleteFile(Machine& m) {
  ResolvedPath p;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, p)) return;
  if (S_ISDIR(p.mode) || readOnly(p.mode)) return m.failWith(kErrAccessDenied);
  if (unlinkat(p.dir.get(), p.name.c_str(), 0) != 0) return m.failWith(dosError(errno));
  m.succeed();
}

// INT 21h AH=42h: move file pointer (AL origin, BX handle, CX:DX offset;
// DX:AX new position, and EAX all of it)
void seekFile(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  if (m.r.al() > 2) return m.failWith(kErrInvalidFunction);
  if (fd < 0) {
    m.r.eax = 0;
    m.r.setDx(0);
    return m.succeed();
  }
  int32_t offset = int32_t(uint32_t(m.r.cx()) << 16 | m.r.dx());
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = lseek(fd, offset, kWhence[m.r.al()]);
  if (pos < 0) return m.failWith(0x19);  // seek error
  m.r.eax = uint32_t(pos);
  m.r.setDx(uint16_t(uint32_t(pos) >> 16));
  m.succeed();
}

// INT 21h AX=4301h's work: the read-only bit of CX becomes the file's
// mode bits (the owner's write bit, set again when it is cleared); the
// hidden, system and archive bits are accepted and not kept, the directory
// and volume bits refused. A directory keeps its mode.
void setAttributes(Machine& m, const ResolvedPath& p, uint16_t attributes) {
  if (attributes & 0x18) return m.failWith(kErrAccessDenied);
  if (S_ISDIR(p.mode)) return m.succeed();
  UniqueFd fd(openConfined(p, O_RDONLY));  // the very file resolved, never through a link
  struct stat st;
  if (!fd || fstat(fd.get(), &st) != 0) return m.failWith(kErrAccessDenied);
  mode_t mode = (attributes & kAttrReadOnly) ? (st.st_mode & 07555) : (st.st_mode | S_IWUSR);
  if (fchmod(fd.get(), mode & 07777) != 0) return m.failWith(kErrAccessDenied);
  m.succeed();
}

// INT 21h AH=43h: get (AL=0, CX) or set (AL=1, CX) file attributes
void fileAttributes(Machine& m) {
  ResolvedPath p;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, p)) return;
  if (m.r.al() == 1) return setAttributes(m, p, m.r.cx());
  if (m.r.al() != 0) return m.failWith(kErrInvalidFunction);
  uint16_t attr = S_ISDIR(p.mode) ? 0x10 : 0x20;
  if (readOnly(p.mode)) attr |= kAttrReadOnly;
  m.r.setCx(attr);
  m.succeed();
}

// INT 21h AH=44h: IOCTL (AL=0 device information, 6/7 input/output status)
void ioctl(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  switch (m.r.al()) {
    case 0x00:
      m.r.setDx(fd >= 0 ? 0x0002 : fd == kConsoleIn ? 0x80D1 : fd == kNullDevice ? 0x8084 : 0x80D2);
      return m.succeed();
    case 0x01:
      return m.succeed();
    case 0x06: {
      uint16_t key;
      m.r.setAl(fd == kConsoleIn ? (keyPeek(m, key) ? 0xFF : 0x00) : 0xFF);
      return m.succeed();
    }
    case 0x07:
      m.r.setAl(0xFF);
      return m.succeed();
    default:
      m.failWith(kErrInvalidFunction);
  }
}

// INT 21h AH=45h: duplicate handle (BX; AX the new one)
void duplicateHandle(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  int copy = fd >= 0 ? dup(fd) : fd;
  if (copy == -1) return m.failWith(kErrTooManyOpen);
  int h = newHandle(m, copy);
  if (h < 0) {
    if (copy >= 0) close(copy);
    return m.failWith(kErrTooManyOpen);
  }
  m.r.eax = uint32_t(h);
  m.succeed();
}

// Whether two resolved names are one entry: the same name in the same directory.
bool sameEntry(const ResolvedPath& a, const ResolvedPath& b) {
  struct stat da, db;
  return a.name == b.name && fstat(a.dir.get(), &da) == 0 && fstat(b.dir.get(), &db) == 0 &&
         da.st_dev == db.st_dev && da.st_ino == db.st_ino;
}

// INT 21h AH=56h: rename file (DS:EDX old name, ES:EDI new name). The new
// name must not exist, unless it is the old one in other letters (a rename
// that changes only the case, which takes the new name as given).
void renameFile(Machine& m) {
  ResolvedPath from, to;
  std::string newName;
  uint32_t newAddress = m.linear(m.r.es, m.r.edi);
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, from)) return;
  if (!dosPathArg(m, newAddress, Want::MayBeNew, to) || !dosNameArg(m, newAddress, newName)) return;
  std::string target = to.name;
  if (to.exists) {
    size_t slash = newName.find_last_of("\\/:");
    target = newName.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!sameEntry(from, to) || target == from.name) return m.failWith(kErrAccessDenied);
  }
  int done = renameat2(from.dir.get(), from.name.c_str(), to.dir.get(), target.c_str(), RENAME_NOREPLACE);
  if (done != 0 && errno == EINVAL)  // a file system without RENAME_NOREPLACE
    done = renameat(from.dir.get(), from.name.c_str(), to.dir.get(), target.c_str());
  if (done != 0) return m.failWith(dosError(errno));
  m.succeed();
}

// INT 21h AX=5701h's work: CX time, DX date (local time, as DOS keeps
// them) become the file's modification time. A device keeps none.
void setDateTime(Machine& m, int fd) {
  if (fd < 0) return m.succeed();
  uint16_t time = m.r.cx(), date = m.r.dx();
  std::tm tm{};
  tm.tm_sec = (time & 0x1F) * 2, tm.tm_min = time >> 5 & 0x3F, tm.tm_hour = time >> 11;
  tm.tm_mday = date & 0x1F, tm.tm_mon = (date >> 5 & 0x0F) - 1, tm.tm_year = (date >> 9) + 80;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
  if (t == std::time_t(-1) || futimens(fd, times) != 0) return m.failWith(kErrAccessDenied);
  m.succeed();
}

// INT 21h AH=57h: get (AL=0: CX time, DX date) or set (AL=1) a file's date and time
void fileDateTime(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  if (m.r.al() == 1) return setDateTime(m, fd);
  if (m.r.al() != 0) return m.failWith(kErrInvalidFunction);
  struct stat st{};
  if (fd >= 0) fstat(fd, &st);
  std::tm tm{};
  std::time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  m.r.setCx(uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2));
  m.r.setDx(uint16_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday));
  m.succeed();
}

// INT 21h AH=68h: commit file
void commitFile(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  if (fd >= 0) fsync(fd);
  m.succeed();
}

}  // namespace

void openStandardHandles(Machine& m) {
  m.handles = {kConsoleIn, kConsoleOut, kConsoleErr, kNullDevice, kNullDevice};
}

void closeAllFiles(Machine& m) {
  for (int& fd : m.handles) {
    if (fd >= 0) close(fd);
    fd = kFree;
  }
}

bool dosNameArg(Machine& m, uint32_t address, std::string& out) {
  constexpr size_t kMaxName = 260;
  std::optional<std::string> name = m.readAsciz(address, kMaxName);
  if (name) {
    out = *name;
    return true;
  }
  if (m.inRam(address, kMaxName)) m.failWith(kErrPathNotFound);  // too long for a DOS name
  else m.badPointer(address, 1);
  return false;
}

// Whether the directory part of a device's name (none: the current
// directory) is a directory: "C:\\DIR\\NUL" names NUL only where DIR exists.
bool deviceDirectoryExists(Machine& m, const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  if (slash == std::string::npos) return true;
  ResolvedPath dir = resolveDosPath(m.s.root, m.cwd, name.substr(0, slash + 1), Want::Existing);
  return !dir.error;
}

bool dosPathArg(Machine& m, uint32_t address, Want want, ResolvedPath& out, DosDevice* device) {
  std::string name;
  if (!dosNameArg(m, address, name)) return false;
  DosDevice named = dosDeviceOf(name);
  if (device) *device = DosDevice::None;
  if (named != DosDevice::None) {
    DOSVM_TRACE(kTraceDos, "path \"%s\" -> a device", name.c_str());
    if (!deviceDirectoryExists(m, name)) m.failWith(kErrPathNotFound);
    else if (!device || named == DosDevice::Absent) m.failWith(kErrAccessDenied);
    else return *device = named, true;
    return false;
  }
  out = resolveDosPath(m.s.root, m.cwd, name, want);
  DOSVM_TRACE(kTraceDos, "path \"%s\" -> %s (error %d)", name.c_str(), out.host.c_str(), out.error);
  if (out.error) {
    m.failWith(uint16_t(out.error));
    return false;
  }
  return true;
}

const std::vector<ServiceEntry> kDosFileServices = {
    {0x3C, createFile, "create file"},
    {0x3D, openFile, "open file"},
    {0x3E, closeFile, "close file"},
    {0x3F, readFile, "read file or device"},
    {0x40, writeFile, "write file or device"},
    {0x41, deleteFile, "delete file"},
    {0x42, seekFile, "move file pointer"},
    {0x43, fileAttributes, "file attributes"},
    {0x44, ioctl, "IOCTL"},
    {0x45, duplicateHandle, "duplicate handle"},
    {0x56, renameFile, "rename file"},
    {0x57, fileDateTime, "file date and time"},
    {0x5B, createNewFile, "create new file"},
    {0x68, commitFile, "commit file"},
};

}  // namespace dosvm
