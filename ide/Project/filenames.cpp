/*
 * Tells unnamed documents from files by the caption text alone, and cuts paths down to their last
 * part.
 */
#include "Project/filenames.h"

namespace {
const QString untitled = QStringLiteral("Untitled");
}

QString FileNames::shortFileName(const QString& path) {
    // The later separator wins, so mixed paths work: "C:\src/a.bas" has it at 6 and gives "a.bas".
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')),
                                   path.lastIndexOf(QLatin1Char('/')));
    if (sep < 0)
        return path;
    if (path.size() >= untitled.size() && path.startsWith(untitled))
        return QStringLiteral("UNTITLED");
    return path.mid(sep + 1);
}

bool FileNames::isUntitled(const QString& caption) {
    return caption.size() > untitled.size() && caption.startsWith(untitled);
}

QString FileNames::untitledCaption(int n) {
    return untitled + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
}
