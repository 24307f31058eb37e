/*
 * Works out the directory at each call, so a new override holds at once, though paths built
 * earlier keep the old one.
 */
#include "Build/appdir.h"

#include <QCoreApplication>

namespace {
QString& overridden() {
    static QString dir;
    return dir;
}
} // namespace

QString AppDir::path() {
    QString dir = overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
    // A lone "/" is kept.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString AppDir::file(const QString& name) {
    return path() + QLatin1Char('/') + name;
}

void AppDir::setOverride(const QString& dir) {
    overridden() = dir;
}
