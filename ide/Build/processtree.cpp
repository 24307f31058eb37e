#include "Build/processtree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {
// The parent field of /proc/PID/stat: after the command name in
// parentheses (which may itself hold blanks and parentheses) come the
// state and the parent.
qint64 parentFromStat(const QByteArray& stat) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

QByteArray readStat(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

qint64 ProcessTree::parentOf(qint64 pid) {
    return pid > 0 ? parentFromStat(readStat(pid)) : 0;
}

bool ProcessTree::isAlive(qint64 pid) {
    const QByteArray stat = pid > 0 ? readStat(pid) : QByteArray();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QByteArray state = stat.mid(close + 1).trimmed().left(1);
    return state != "Z" && state != "X";
}

bool ProcessTree::descendsFrom(qint64 pid, qint64 ancestor) {
    // The chain ends at init (1) or at a process that is gone (0).
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor)
            return true;
        pid = parentOf(pid);
    }
    return false;
}

QList<qint64> ProcessTree::descendantsOf(qint64 ancestor) {
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : entries) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number && pid > 0)
            children[parentOf(pid)].append(pid);
    }
    QList<qint64> out;
    QList<qint64> next{ancestor};
    while (!next.isEmpty()) {
        const qint64 pid = next.takeFirst();
        for (qint64 child : children.value(pid)) {
            out.append(child);
            next.append(child);
        }
    }
    return out;
}

void ProcessTree::endAll(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    const qint64 root = process.processId();
    // The program first, then the driver that waits for it. The list is
    // taken once: a program whose driver is gone is no longer found by its
    // ancestry.
    QList<qint64> started = descendantsOf(root);
    started.prepend(root);
    for (int sig : {SIGTERM, SIGKILL}) {
        for (auto it = started.crbegin(); it != started.crend(); ++it)
            if (isAlive(*it))
                ::kill(pid_t(*it), sig);
        process.waitForFinished(sig == SIGTERM ? 5000 : -1);
        bool anyLeft = false;
        for (int i = 0; i < 100; ++i) {
            anyLeft = false;
            for (qint64 pid : started)
                anyLeft = anyLeft || isAlive(pid);
            if (!anyLeft)
                break;
            QThread::msleep(20);
        }
        if (!anyLeft)
            return;
    }
}
