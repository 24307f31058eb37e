#pragma once
// The processes a program started, read from /proc: the build driver
// starts the compiler and dosvm, and dosvm its confined child. Used to
// find the run window (its owner descends from the driver) and to end
// everything a run started.
#include <QList>

class QProcess;

namespace ProcessTree {

// The parent of pid, 0 when it is gone or unknown.
qint64 parentOf(qint64 pid);

// True when pid is ancestor or descends from it.
bool descendsFrom(qint64 pid, qint64 ancestor);

// True while pid runs (not gone, not a zombie).
bool isAlive(qint64 pid);

// Every living process that descends from ancestor (not ancestor itself),
// children before their own children.
QList<qint64> descendantsOf(qint64 ancestor);

// Ends the running process and everything it started (SIGTERM, then
// SIGKILL for what is still there after a while) and waits for them.
void endAll(QProcess& process);

} // namespace ProcessTree
