#pragma once
// Starts a program with an argument vector (no shell), with the
// environment's own standard handles and environment, in the given working
// directory (the environment's own when it is empty), and blocks until it
// has ended. The pointer shows busy meanwhile.
#include <QString>
#include <QStringList>

class RunAndWait {
public:
    // False, with the reason in error, when the program could not be started.
    static bool run(const QString& program, const QStringList& arguments, QString& error,
                    const QString& workingDirectory = QString());
};
