// The limits of a run, shared by a program and the programs it starts with
// SHELL: bytes written to files, files and directories created, SHELL depth,
// guest memory of all machines alive at once, and the deadline as services
// see it (a long service looks at the clock itself).
#include <chrono>
#include <cstdio>

#include "services.h"

namespace dosvm {

void stopForLimit(Machine& m, const std::string& limit) {
  m.stopWith(StopKind::Limit, kExitLimit, "the program reached a limit: " + limit);
  m.s.aborted = StopKind::Limit;
}

bool limitAllowsWrite(Machine& m, uint64_t bytes) {
  uint64_t max = m.s.opt.maxDiskBytes;
  if (max != kNoLimit && (bytes > max || m.s.bytesWritten > max - bytes)) {
    stopForLimit(m, std::to_string(max) + " bytes written to files (--max-disk-bytes)");
    return false;
  }
  m.s.bytesWritten += bytes;
  return true;
}

bool limitAllowsCreate(Machine& m) {
  uint64_t max = m.s.opt.maxFiles;
  if (max != kNoLimit && m.s.filesCreated >= max) {
    stopForLimit(m, std::to_string(max) + " files and directories created (--max-files)");
    return false;
  }
  return true;
}

void countCreated(Machine& m) { m.s.filesCreated++; }

bool limitAllowsShell(Machine& m) {
  const Options& o = m.s.opt;
  if (uint64_t(m.s.depth) >= o.maxShellDepth) {
    stopForLimit(m, "SHELL nesting " + std::to_string(o.maxShellDepth) + " deep (--max-shell-depth)");
    return false;
  }
  // Every machine has the same guest memory: the running ones and the new one.
  if ((uint64_t(m.s.depth) + 2) * (m.ramSize() >> 20) > o.maxMemoryTotalMiB) {
    stopForLimit(m, std::to_string(o.maxMemoryTotalMiB) + " MiB of guest memory for all programs at once (--max-memory-total)");
    return false;
  }
  return true;
}

bool serviceInTime(Machine& m) { return !m.deadlinePassed(); }

// The clock is looked at once every kCheckEvery + 1 steps (step counts
// from 0): often enough for the deadline, rarely enough for a long loop.
bool serviceInTimeAt(Machine& m, uint32_t step) {
  constexpr uint32_t kCheckEvery = 0xFFFF;
  return (step & kCheckEvery) != kCheckEvery || serviceInTime(m);
}

}  // namespace dosvm
