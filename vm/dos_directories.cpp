// INT 21h directory and drive functions, inside the root. The only drive is
// C:, whose root directory is the confinement root.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "services.h"

namespace dosvm {

namespace {

constexpr uint16_t kErrCurrentDirectory = 16;

// A directory that is not there is "path not found", not "file not found".
bool directoryArg(Machine& m, ResolvedPath& p) {
  if (dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::Existing, p)) return true;
  if ((m.r.eflags & kFlagCarry) && m.r.ax() == kErrFileNotFound) m.r.setAx(kErrPathNotFound);
  return false;
}

// INT 21h AH=39h: create directory (DS:EDX name)
void makeDirectory(Machine& m) {
  ResolvedPath p;
  if (!dosPathArg(m, m.linear(m.r.ds, m.r.edx), Want::MayBeNew, p)) return;
  if (p.exists) return m.failWith(kErrAccessDenied);
  if (!limitAllowsCreate(m)) return;
  if (mkdirat(p.dir.get(), p.name.c_str(), 0755) != 0) return m.failWith(kErrAccessDenied);
  countCreated(m);
  m.succeed();
}

// INT 21h AH=3Ah: remove directory (DS:EDX name; it must be empty)
void removeDirectory(Machine& m) {
  ResolvedPath p;
  if (!directoryArg(m, p)) return;
  if (p.components.empty()) return m.failWith(kErrAccessDenied);  // the root
  if (p.components == m.cwd) return m.failWith(kErrCurrentDirectory);
  if (!S_ISDIR(p.mode)) return m.failWith(kErrPathNotFound);
  if (unlinkat(p.dir.get(), p.name.c_str(), AT_REMOVEDIR) != 0) return m.failWith(kErrAccessDenied);
  m.succeed();
}

// INT 21h AH=3Bh: set current directory (DS:EDX name)
void changeDirectory(Machine& m) {
  ResolvedPath p;
  if (!directoryArg(m, p)) return;
  if (!S_ISDIR(p.mode)) return m.failWith(kErrPathNotFound);
  m.cwd = p.components;
  m.succeed();
}

// INT 21h AH=47h: get current directory (DL drive, DS:ESI 64-byte buffer,
// filled without drive and leading backslash)
void getDirectory(Machine& m) {
  if (m.r.dl() != 0 && m.r.dl() != 3) return m.failWith(kErrInvalidDrive);
  std::string dir = dosPathOf(m.cwd).substr(3);
  if (dir.size() > 63) dir.resize(63);
  uint32_t p = m.linear(m.r.ds, m.r.esi);
  uint8_t* buf = m.writeSpan(p, uint32_t(dir.size() + 1));
  if (!buf) return m.badPointer(p, uint32_t(dir.size() + 1));
  std::memcpy(buf, dir.c_str(), dir.size() + 1);
  m.r.setAx(0x0100);
  m.succeed();
}

// INT 21h AH=0Eh: select drive (DL; AL the number of drives)
void selectDrive(Machine& m) { m.r.setAl(3); }

// INT 21h AH=19h: get current drive (AL: 2 = C:)
void currentDrive(Machine& m) { m.r.setAl(2); }

}  // namespace

const std::vector<ServiceEntry> kDosDirectoryServices = {
    {0x39, makeDirectory, "create directory"},
    {0x3A, removeDirectory, "remove directory"},
    {0x3B, changeDirectory, "set current directory"},
    {0x47, getDirectory, "get current directory"},
    {0x0E, selectDrive, "select drive"},
    {0x19, currentDrive, "get current drive"},
};

}  // namespace dosvm
