/*
 * Finds the directory of the executable and, apart from it, one the editor may write its files
 * into. An override replaces both.
 */
#include "Build/appdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString& overridden() {
    static QString dir;
    return dir;
}
} // namespace

QString AppDir::path() {
    QString dir = overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
    // "/opt/orvik/" becomes "/opt/orvik", while "/" alone stays.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

// The slash in the prefix matters: "/usr/bin" is a system directory, "/usrdata" is not.
bool AppDir::isSystemInstallation(const QString& appDir) {
    // What the package manager owns lies under /usr (/usr/local too); a
    // user who can write there (root) must not leave files in it.
    return appDir == QLatin1String("/usr") || appDir.startsWith(QLatin1String("/usr/"));
}

QString AppDir::dataDirFor(const QString& appDir, bool appDirWritable) {
    if (appDirWritable && !isSystemInstallation(appDir))
        return appDir;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.orvik-studio");
    QDir().mkpath(dir);
    return dir;
}

QString AppDir::dataPath() {
    const QString dir = path();
    // An overriding directory is used as given, without the test for write access.
    if (!overridden().isEmpty())
        return dir;
    const QByteArray native = QFile::encodeName(dir);
    return dataDirFor(dir, access(native.constData(), W_OK) == 0);
}

QString AppDir::file(const QString& name) {
    return dataPath() + QLatin1Char('/') + name;
}

void AppDir::setOverride(const QString& dir) {
    overridden() = dir;
}
