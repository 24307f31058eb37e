#pragma once
// A scratch application directory for the tests, made the environment's
// AppDir, with a fake build driver "make" in it: a small script that records
// the program path and every argument it was started with (one per line),
// keeps a copy of the temporary source it found, creates the executable it
// was asked for and leaves the error report the test chose.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class FakeMake {
public:
    FakeMake();
    ~FakeMake();

    QString appDir() const;
    QString file(const QString& name) const; // appDir() + "/" + name

    // What the next runs write to errfound.log; absent() makes them leave
    // no report at all.
    void setReport(const QByteArray& bytes);
    void setReportAbsent();
    // Makes the runs take a second before they write the report.
    void setSlow();
    // Makes the runs wait (at most a minute) until letGo(); heldPid() is
    // the waiting driver's process, once it waits (0 before).
    void setHeld();
    void letGo();
    qint64 heldPid() const;
    // How many times the driver was started.
    int runs() const;
    // Takes the fake driver away, so that starting it fails.
    void remove();

    bool ran() const;                 // since the last forget()
    QStringList arguments() const;    // the program path first
    QString commandLine() const;      // the same joined by single blanks
    QByteArray seenSource() const;    // ov~tmp.bas as the driver found it
    void forget();

    static QByteArray read(const QString& path); // "<missing>" when absent
    static void write(const QString& path, const QByteArray& bytes);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
