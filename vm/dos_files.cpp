// INT 21h file functions by handle. Handles 0-4 are the DOS devices (console
// input, console output, standard error, AUX and PRN); files get 5 and up.
// Every name is resolved inside the root (confine.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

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

// Opens a resolved name with host flags and answers the new DOS handle in AX.
// Only regular files open; a new one counts against --max-files.
void openResolved(Machine& m, const ResolvedPath& p, int flags) {
  bool creates = !p.exists && (flags & O_CREAT);
  if (creates && !limitAllowsCreate(m)) return;
  int fd = openConfined(p, flags);
  if (fd < 0) return m.failWith(dosError(-fd));
  if (creates) countCreated(m);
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

// INT 21h AH=3Ch: create or truncate file (DS:EDX name, CX attributes)
void createFile(Machine& m) {
  ResolvedPath p;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::MayBeNew, p)) return;
  openResolved(m, p, O_RDWR | O_CREAT | O_TRUNC);
}

// INT 21h AH=5Bh: create new file (fails when it exists)
void createNewFile(Machine& m) {
  ResolvedPath p;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::MayBeNew, p)) return;
  if (p.exists) return m.failWith(kErrFileExists);
  openResolved(m, p, O_RDWR | O_CREAT | O_EXCL);
}

// INT 21h AH=3Dh: open existing file (DS:EDX name, AL access mode)
void openFile(Machine& m) {
  ResolvedPath p;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, p)) return;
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
      if (ftruncate(fd, pos) != 0) return m.failWith(kErrAccessDenied);
    } else {
      ssize_t put = write(fd, buf, n);
      if (put < 0) return m.failWith(kErrAccessDenied);
      n = uint32_t(put);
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
  if (S_ISDIR(p.mode)) return m.failWith(kErrAccessDenied);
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

// INT 21h AH=43h: get (AL=0, CX) or set (AL=1) file attributes
void fileAttributes(Machine& m) {
  ResolvedPath p;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, p)) return;
  if (m.r.al() == 1) return m.succeed();
  uint16_t attr = S_ISDIR(p.mode) ? 0x10 : 0x20;
  if (!(p.mode & S_IWUSR)) attr |= 0x01;  // read-only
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

// INT 21h AH=56h: rename file (DS:EDX old name, ES:EDI new name)
void renameFile(Machine& m) {
  ResolvedPath from, to;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, from)) return;
  if (!dosPathArg(m, m.linear(m.r.es, m.r.edi), Want::MayBeNew, to)) return;
  if (to.exists) return m.failWith(kErrAccessDenied);
  int done = renameat2(from.dir.get(), from.name.c_str(), to.dir.get(), to.name.c_str(), RENAME_NOREPLACE);
  if (done != 0 && errno == EINVAL)  // a file system without RENAME_NOREPLACE
    done = renameat(from.dir.get(), from.name.c_str(), to.dir.get(), to.name.c_str());
  if (done != 0) return m.failWith(dosError(errno));
  m.succeed();
}

// INT 21h AH=57h: get (AL=0: CX time, DX date) or set (AL=1) a file's date and time
void fileDateTime(Machine& m) {
  int fd = handleOf(m, m.r.bx());
  if (fd == kFree) return m.failWith(kErrInvalidHandle);
  if (m.r.al() == 1) return m.succeed();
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

bool dosPathArg(Machine& m, uint32_t address, Want want, ResolvedPath& out) {
  std::string name;
  if (!dosNameArg(m, address, name)) return false;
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
