/*
 * Stands in for the build driver with a shell script and talks to it through files in one scratch
 * directory. The setters leave marker files that the script tests on each run, and the readers
 * pick up the logs it wrote. Markers last until they are removed, so a setting holds for later
 * runs too.
 */
#include "fakemake.h"

#include "Build/appdir.h"

#include <QFile>
#include <QtGlobal>

FakeMake::FakeMake() : m_dir(std::make_unique<QTemporaryDir>()) {
    const QByteArray a = appDir().toLocal8Bit();
    // args.log is overwritten by each run, while runs.log grows by a line. A held run polls 600
    // times at 0.1 seconds, which gives the limit of a minute. A slow run empties errfound.log
    // before it sleeps, so a reader that does not wait for the end sees an empty report.
    const QByteArray script =
        "#!/bin/sh\n"
        "A='" + a + "'\n"
        "{ printf '%s\\n' \"$0\"; for w in \"$@\"; do printf '%s\\n' \"$w\"; done; } > \"$A/args.log\"\n"
        "if [ -e \"$A/ov~tmp.bas\" ]; then cp \"$A/ov~tmp.bas\" \"$A/seen.bas\"; fi\n"
        "echo run >> \"$A/runs.log\"\n"
        "if [ -e \"$A/fake-slow\" ]; then : > \"$A/errfound.log\"; sleep 1; fi\n"
        "if [ -e \"$A/fake-held\" ]; then echo $$ > \"$A/held.pid\"\n"
        "  n=0; while [ ! -e \"$A/fake-go\" ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done; fi\n"
        "if [ -e \"$A/fake-absent\" ]; then rm -f \"$A/errfound.log\"\n"
        "elif [ -e \"$A/fake-report\" ]; then cp \"$A/fake-report\" \"$A/errfound.log\"\n"
        "else : > \"$A/errfound.log\"; fi\n"
        "if [ -n \"$3\" ]; then : > \"$3\"; fi\n"
        "exit 0\n";
    write(file(QStringLiteral("make")), script);
    // A newly written file is not executable, and starting the driver would fail.
    QFile::setPermissions(file(QStringLiteral("make")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppDir::setOverride(appDir());
}

FakeMake::~FakeMake() {
    AppDir::setOverride(QString());
}

QString FakeMake::appDir() const {
    return m_dir->path();
}

QString FakeMake::file(const QString& name) const {
    return appDir() + QLatin1Char('/') + name;
}

void FakeMake::setReport(const QByteArray& bytes) {
    // The script tests fake-absent first, so a marker left behind would hide the new report.
    QFile::remove(file(QStringLiteral("fake-absent")));
    write(file(QStringLiteral("fake-report")), bytes);
}

void FakeMake::setReportAbsent() {
    write(file(QStringLiteral("fake-absent")), QByteArray());
}

void FakeMake::setSlow() {
    write(file(QStringLiteral("fake-slow")), QByteArray());
}

void FakeMake::setHeld() {
    write(file(QStringLiteral("fake-held")), QByteArray());
}

// fake-go stays in place, so later held runs do not wait.
void FakeMake::letGo() {
    write(file(QStringLiteral("fake-go")), QByteArray());
}

qint64 FakeMake::heldPid() const {
    // Text that is no number, such as "<missing>", converts to 0.
    return read(file(QStringLiteral("held.pid"))).trimmed().toLongLong();
}

int FakeMake::runs() const {
    const QByteArray log = read(file(QStringLiteral("runs.log")));
    return log == "<missing>" ? 0 : int(log.count('\n'));
}

void FakeMake::remove() {
    QFile::remove(file(QStringLiteral("make")));
}

bool FakeMake::ran() const {
    return QFile::exists(file(QStringLiteral("args.log")));
}

QStringList FakeMake::arguments() const {
    QByteArray bytes = read(file(QStringLiteral("args.log")));
    if (bytes == "<missing>")
        return {};
    // Only the final line end goes, or split() would add an empty argument; a truly empty last
    // argument is kept.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
}

QString FakeMake::commandLine() const {
    return arguments().join(QLatin1Char(' '));
}

QByteArray FakeMake::seenSource() const {
    return read(file(QStringLiteral("seen.bas")));
}

void FakeMake::forget() {
    QFile::remove(file(QStringLiteral("args.log")));
    // The script copies the source only when there is one, so an old copy would pass for the next
    // run's.
    QFile::remove(file(QStringLiteral("seen.bas")));
}

QByteArray FakeMake::read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void FakeMake::write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
}
