#include "Project/projectfile.h"

#include <QDir>
#include <QFileInfo>

const char* const ProjectFile::Header = "Orvik Studio Project File";

namespace {

const QString crlf = QStringLiteral("\r\n");

// The file's lines; a line ends at CR LF (a lone LF is taken as a line end
// too), and the end of the file ends the last line.
QStringList lines(const QString& text) {
    QStringList result;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        result << line;
        start = end + 1;
    }
    return result;
}

// A listed path; "\\" separates directories as "/" does, as everywhere in
// the kit.
QString listedPath(QString line) {
    return line.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

bool ProjectFile::isRelative(const QString& listed) {
    // A drive letter ("C:/...") is taken as absolute too: such a path is
    // left as written.
    if (listed.startsWith(QLatin1Char('/')))
        return false;
    return !(listed.size() >= 2 && listed[1] == QLatin1Char(':') && listed[0].isLetter());
}

QString ProjectFile::resolve(const QString& listed, const QString& projectFile) {
    if (!isRelative(listed))
        return listed;
    return QDir::cleanPath(QFileInfo(projectFile).absoluteDir().filePath(listed));
}

QString ProjectFile::relativeTo(const QString& path, const QString& projectFile) {
    return QFileInfo(projectFile).absoluteDir().relativeFilePath(path);
}

QString ProjectFile::optionValue(const QString& line) {
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    return (comma < 0 ? line : line.left(comma)).trimmed();
}

bool ProjectFile::parse(const QString& text, ProjectFileContents& contents) {
    const QStringList all = lines(text);
    if (all.size() < 4 || all[0] != QLatin1String(Header) ||
        all[3] != QLatin1String("[Basic Files]"))
        return false;
    ProjectFileContents read;
    read.maxObjects = optionValue(all[1]);
    read.tempStringSize = optionValue(all[2]);
    qsizetype i = 4;
    for (; i < all.size() && all[i] != QLatin1String("[Assembly Files]"); ++i)
        if (!all[i].isEmpty())
            read.basPaths << listedPath(all[i]);
    for (++i; i < all.size() && all[i] != QLatin1String("[Libraries]"); ++i)
        if (!all[i].isEmpty())
            read.asmPaths << listedPath(all[i]);
    contents = read;
    return true;
}

QString ProjectFile::format(const ProjectFileContents& contents) {
    QString text = QLatin1String(Header) + crlf + contents.maxObjects + crlf +
                   contents.tempStringSize + crlf + QStringLiteral("[Basic Files]") + crlf;
    for (const QString& path : contents.basPaths)
        text += path + crlf;
    text += QStringLiteral("[Assembly Files]") + crlf;
    for (const QString& path : contents.asmPaths)
        text += path + crlf;
    return text;
}
