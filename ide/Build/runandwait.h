#pragma once
// Starts a program with an argument vector (no shell), with the
// environment's own standard handles, environment and current directory,
// and blocks until it has ended. The pointer shows busy meanwhile.
#include <QString>
#include <QStringList>

class RunAndWait {
public:
    // False, with the reason in error, when the program could not be started.
    static bool run(const QString& program, const QStringList& arguments, QString& error);
};
