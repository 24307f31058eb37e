#pragma once
// What the editor asks the compiler about a source, and the parsed answers.
// The compiler (orvik in the application directory) is always run as a
// process: `orvik -words` for its word table, `orvik -outline FILE` for the
// procedures, labels, objects, blocks and uses of names and the first error
// (see docs/assist.md). Nothing here parses the language itself.
#include <QList>
#include <QString>
#include <QStringList>

struct OutlineName {
    QString kind;    // sub, label, integer, long, string, array, const
    QString name;    // as written in the source
    int line = 0;    // 1-based
    QString detail;  // a SUB's parameter text
};

struct OutlineBlock {
    QString kind;    // if, for, do, asm, sub
    int first = 0, last = 0;
};

struct OutlineUse {
    QString key;     // the name in lower case
    int line = 0;
};

struct Outline {
    QList<OutlineName> names;
    QList<OutlineBlock> blocks;
    QList<OutlineUse> uses;
    int errorLine = 0;       // 0: no error
    int errorNumber = 0;
    QString errorMessage;

    // Reads the compiler's answer; lines it does not know are passed over.
    static Outline parse(const QString& text);
    // The main pass stops at the first error: what an older outline knew
    // below this one's error line is taken over, its lines moved by shift
    // (the lines the text has gained since), unless this one knows it.
    void keepAfterError(const Outline& older, int shift);
    // The definition of the name (any letter case), null when none.
    const OutlineName* find(const QString& name) const;
};

struct CompilerWord {
    QString kind;    // statement, function, string-function, word
    QString word;    // lower case
};

namespace CompilerQuery {
// A character of a name as the editor picks one out of a line for the
// helpers: letters, digits, "_" and the "$" of a string.
inline bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
// The compiler beside the editor.
QString program();
// The words of `orvik -words`, asked once per run of the editor; empty when
// the compiler cannot be run.
const QList<CompilerWord>& words();
// Reads the answer of -words.
QList<CompilerWord> parseWords(const QString& text);
// The outline of a file, run and waited for (at most waitMs); an empty
// outline when the compiler cannot be run. TMPDIR of the compiler is
// workDir, so its own work files stay there.
Outline outlineOf(const QString& file, const QString& workDir, int waitMs = 5000);
}
