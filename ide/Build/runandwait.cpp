/*
 * Runs a program to its end while the caller waits, sharing the environment's standard handles; a
 * failed start is explained from the state of the program's file.
 */
#include "Build/runandwait.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

bool RunAndWait::run(const QString& program, const QStringList& arguments, QString& error,
                     const QString& workingDirectory) {
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Without a QGuiApplication the cast gives null and the cursor calls are skipped.
    const bool busy = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    process.start(program, arguments);
    const bool started = process.waitForStarted(-1);
    if (started)
        process.waitForFinished(-1);
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    // The exit code is not looked at: true says only that the program started, even if it then
    // failed.
    if (started)
        return true;
    const QFileInfo info(program);
    if (!info.exists())
        error = QStringLiteral("The file does not exist.");
    else if (!info.isExecutable() || info.isDir())
        error = QStringLiteral("The file is not an executable program.");
    else
        error = process.errorString();
    return false;
}
