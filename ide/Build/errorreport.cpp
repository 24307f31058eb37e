#include "Build/errorreport.h"

#include <QFile>

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Steps over one line end (CR LF, CR or LF) at pos.
void skipLineEnd(const QString& text, qsizetype& pos) {
    if (pos < text.size() && text[pos] == QLatin1Char('\r'))
        ++pos;
    if (pos < text.size() && text[pos] == QLatin1Char('\n'))
        ++pos;
}

// The rest of the current line from pos; pos moves past its line end.
QString restOfLine(const QString& text, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < text.size() && !isLineEnd(text[pos]))
        ++pos;
    const QString line = text.mid(start, pos - start);
    skipLineEnd(text, pos);
    return line;
}

} // namespace

ErrorReport ErrorReport::read(const QString& path, bool project) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll(), project);
}

ErrorReport ErrorReport::parse(const QByteArray& bytes, bool project) {
    ErrorReport report;
    if (bytes.isEmpty())
        return report;
    report.found = true;
    const QString text = QString::fromLatin1(bytes);
    qsizetype pos = 0;
    // The first field ends at a comma or at the line end. What follows a
    // comma is the rest of that line; otherwise the message is the next line.
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    const qsizetype start = pos;
    while (pos < text.size() && text[pos] != QLatin1Char(',') && !isLineEnd(text[pos]))
        ++pos;
    report.line = text.mid(start, pos - start);
    while (!report.line.isEmpty() && isBlank(report.line.back()))
        report.line.chop(1);
    if (pos < text.size() && text[pos] == QLatin1Char(','))
        ++pos;
    else
        skipLineEnd(text, pos);
    report.message = restOfLine(text, pos);
    if (project)
        report.file = restOfLine(text, pos);
    return report;
}
