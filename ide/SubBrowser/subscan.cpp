#include "SubBrowser/subscan.h"

#include "Project/filenames.h"

namespace {

// The n characters at the 1-based position pos, upper-cased, equal word.
// word (upper case) stands at position pos, in any letter case; compared in
// place, without building strings.
bool keywordAt(const QString& text, qsizetype pos, const QString& word) {
    if (pos < 1 || pos - 1 + word.size() > text.size())
        return text.mid(pos - 1, word.size()).toUpper() == word;
    return QStringView(text).mid(pos - 1, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool endsName(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('(') ||
           c == QLatin1Char(' ');
}

} // namespace

void SubScan::scanSubs(const QString& text, const QString& caption) {
    subNames = {FileNames::shortFileName(caption).toUpper()};
    subPositions = {1};
    int count = 0;
    const qsizetype length = text.size();
    const QString sub = QStringLiteral("SUB");
    const QString function = QStringLiteral("FUNCTION");
    // Positions are 1-based: text[i - 1] is the character at position i.
    qsizetype i = 1;
    while (i <= length) {
        if (!(i < length && text[i - 1] == QLatin1Char('\r') && text[i] == QLatin1Char('\n'))) {
            ++i;
            continue;
        }
        const qsizetype j = i + 2; // the first character of the next line
        qsizetype p = 0;           // the keyword's last letter
        if (keywordAt(text, j, sub))
            p = j + 2;
        else if (keywordAt(text, j, function))
            p = j + 7;
        else {
            ++i;
            continue;
        }
        ++count;
        subPositions.append(int(p));
        qsizetype k = p + 1;
        while (k <= length && text[k - 1] == QLatin1Char(' '))
            ++k;
        const qsizetype start = k;
        while (k <= length && !endsName(text[k - 1]))
            ++k;
        subNames.append(text.mid(start - 1, k - start));
        // Go on at the character that ended the name, so that a line end
        // there still opens the next line.
        i = k;
    }
    subsFound = count;
}

int SubScan::findSubPosition(const QString& name) const {
    for (int i = 0; i <= subsFound && i < subNames.size(); ++i)
        if (subNames[i] == name)
            return subPositions[i];
    return -1;
}
