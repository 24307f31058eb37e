#pragma once
// The procedures of a document, found by a plain scan of its text (CR LF
// line ends) for lines that begin with SUB or FUNCTION in any case. Entry 0
// is the document's file name in upper case; entries 1 to subsFound the
// procedure names in text order. Each entry has the caret offset that the
// browser jumps to: just after the keyword, and 1 for entry 0.
#include <QList>
#include <QString>

class SubScan {
public:
    QList<QString> subNames;
    QList<int> subPositions;
    int subsFound = 0;

    // Rescans text, the document captioned caption.
    void scanSubs(const QString& text, const QString& caption);
    // The offset of the first entry named exactly name; -1 when there is none.
    int findSubPosition(const QString& name) const;
};
