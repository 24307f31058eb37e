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
    // program, the error report, the settings, the recent files): the
    // application directory when the user can write it and it is not a
    // system installation (the build tree, a copy of the user's), else a
    // directory of the user's own (~/.local/share/Orvik Studio). The build
    // driver is told this directory for its files.
    static QString dataPath();
    // A file of the editor's: dataPath() + "/" + name.
    static QString file(const QString& name);
    // True for a directory the system's packages own (under /usr).
    static bool isSystemInstallation(const QString& appDir);
    // The choice behind dataPath(), for a given directory.
    static QString dataDirFor(const QString& appDir, bool appDirWritable);

    // An empty text goes back to the executable's directory.
    static void setOverride(const QString& dir);
};
