#pragma once
// The application directory: where the environment's own executable lies,
// beside make, orvik, stubit, dosvm, include/ and the settings file. Tests
// point it at a scratch directory of their own.
#include <QString>

class AppDir {
public:
    // The directory without a trailing separator.
    static QString path();
    // Where the editor keeps its own files (the temporary source and
    // program, the error report, the settings): the application directory
    // when it is writable, else a directory of the user's own (an installed
    // copy). The build driver is told this directory for its files.
    static QString dataPath();
    // A file of the editor's: dataPath() + "/" + name.
    static QString file(const QString& name);
    // The choice behind dataPath(), for a given directory.
    static QString dataDirFor(const QString& appDir, bool appDirWritable);

    // An empty text goes back to the executable's directory.
    static void setOverride(const QString& dir);
};
