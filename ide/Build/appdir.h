#pragma once
// The application directory: where the environment's own executable lies,
// beside make, orvik, stubit, dosvm, include/ and the settings file. Tests
// point it at a scratch directory of their own.
#include <QString>

class AppDir {
public:
    // The directory without a trailing separator.
    static QString path();
    // A file in it: path() + "/" + name.
    static QString file(const QString& name);

    // An empty text goes back to the executable's directory.
    static void setOverride(const QString& dir);
};
