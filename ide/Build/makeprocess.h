#pragma once
// One run of the build driver, without blocking the environment: the
// driver is started with an argument vector (no shell), the environment's
// environment, in the given working directory, and finished() comes when it has
// ended. Program output shown in the run window goes nowhere else; without
// a window the driver has the environment's own standard handles.
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

class MakeProcess : public QObject {
    Q_OBJECT
public:
    explicit MakeProcess(QObject* parent = nullptr);
    ~MakeProcess() override;

    // False, with the reason in error, when the program could not be
    // started (finished() does not come then).
    bool start(const QString& program, const QStringList& arguments, bool windowShown,
               const QString& workingDirectory, QString& error);
    bool isRunning() const;
    qint64 processId() const;
    // Ends the driver and everything it started (the program and its
    // window) and waits for them; finished() comes as for a normal end.
    void end();

signals:
    void finished();

private:
    QProcess* m_process = nullptr;
};
