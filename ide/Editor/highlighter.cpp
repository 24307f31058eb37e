/*
 * Colours one line at a time. highlightBlock() splits the line into strings, a closing comment and
 * the code between them, and hands each stretch of code to applyRules(), which runs the word and
 * number patterns over it. No state is carried from one line to the next, so a line's colours
 * depend on its own text and the assembly mode alone.
 */
#include "Editor/highlighter.h"

#include <QColor>
#include <QStringList>

namespace {

const QStringList& keywords() {
    static const QStringList words = {
        // statements
        "ASM", "BOX", "CHDIR", "CLEARKEYBUFFER", "CLOSE", "CLS", "COLOR", "CONST",
        "DECLARE", "DIM", "DIMI", "DIMINT", "DIML", "DIMLONG", "DIMS", "DIMSTR",
        "DO", "ELSE", "END", "ENDASM", "EXIT", "FILLBOX", "FOR", "FUNCTION", "GET", "GOSUB",
        "GOTO", "HLINE", "IF", "INPUT", "KILL", "KILLDIR", "LINE", "LOCATE", "LOOP",
        "MEMCOPY", "MEMCOPYD", "MEMCOPYW", "MEMFILL", "MEMFILLD", "MEMFILLW",
        "MKDIR", "MOUSEHIDE", "MOUSESHOW", "NEXT", "OPEN", "OUT", "OUTD", "OUTW",
        "POKE", "POKED", "POKEW", "PRINT", "PSET", "PUT", "RANDOMIZE", "REDIM",
        "RET", "RETURN", "SCREEN", "SELECT", "SETCLIP", "SETCOL", "SETSTRING",
        "SETTRANSCOLOR", "SETVECT", "SETVOFFS", "SHELL", "SLEEP", "SUB", "VGET",
        "VLINE", "VPUT", "VSPUT", "WAITKEY", "XGET", "XPUT",
        // the words inside statements, and the operator words
        "AS", "BINARY", "BYTE", "CASE", "INTEGER", "LONG", "OUTPUT", "STEP",
        "STRING", "THEN", "TO", "UNTIL", "WHILE", "AND", "OR", "NOT", "XOR",
        "MOD", "SHL", "SHR", "ROL", "ROR",
    };
    return words;
}

// The entries are joined into a regular expression, so a $ in a name has to be escaped.
const QStringList& functions() {
    static const QStringList words = {
        "ABS", "ASC", "CHR\\$", "COMMAND\\$", "GETEXEPATH\\$", "GETMAXX",
        "GETMAXY", "GETVECT", "INKEY\\$", "INKEY", "INP", "INPW", "INPD",
        "LCASE\\$", "LEN", "LOF", "MID\\$", "MOUSEEXIST", "MOUSEL", "MOUSER",
        "MOUSEX", "MOUSEY", "PEEK", "PEEKW", "PEEKD", "POINT", "RND", "SADD",
        "SGN", "SPACE\\$", "STR\\$", "STRING\\$", "TIMER", "UCASE\\$", "VAL",
        "VARPTR",
    };
    return words;
}

// The checks on both sides keep PRINT from matching inside PRINTER or MY_PRINT. Because $ counts
// as part of a name, STRING$ is not taken for the keyword STRING but is left to the function list.
QRegularExpression wordPattern(const QStringList& words) {
    // A word of the list, not part of a longer name (names may hold $ and _).
    return QRegularExpression(
        QStringLiteral("(?<![A-Za-z0-9_$])(") + words.join(QLatin1Char('|')) +
            QStringLiteral(")(?![A-Za-z0-9_$])"),
        QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QTextCharFormat Highlighter::keywordFormat() {
    QTextCharFormat f;
    f.setForeground(QColor(0, 0, 160));
    f.setFontWeight(QFont::Bold);
    return f;
}

QTextCharFormat Highlighter::functionFormat() {
    QTextCharFormat f;
    f.setForeground(QColor(0, 110, 130));
    return f;
}

QTextCharFormat Highlighter::stringFormat() {
    QTextCharFormat f;
    f.setForeground(QColor(160, 40, 0));
    return f;
}

QTextCharFormat Highlighter::commentFormat() {
    QTextCharFormat f;
    f.setForeground(QColor(0, 128, 0));
    f.setFontItalic(true);
    return f;
}

QTextCharFormat Highlighter::numberFormat() {
    QTextCharFormat f;
    f.setForeground(QColor(128, 0, 128));
    return f;
}

Highlighter::Highlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    m_rules.append({wordPattern(keywords()), keywordFormat(), false});
    m_rules.append({wordPattern(functions()), functionFormat(), false});
    // Takes &HFF, 0x1F, 0FFh and 42; the form ending in h needs a leading digit, so FFh stays a
    // name. The sign is coloured in "A = -1", but in "A-1" only the 1 is, because a name character
    // stands right before the sign.
    m_rules.append({QRegularExpression(QStringLiteral(
                        "(?<![A-Za-z0-9_$])[+-]?(?:&H[0-9A-Fa-f]+|0[xX][0-9A-Fa-f]+|[0-9][0-9A-Fa-f]*[hH]|[0-9]+)(?![A-Za-z0-9_$])")),
                    numberFormat(), true});
}

void Highlighter::setAssembly(bool assembly) {
    // Recolouring covers the whole document, so it is skipped when the mode stays the same.
    if (assembly == m_assembly)
        return;
    m_assembly = assembly;
    rehighlight();
}

void Highlighter::applyRules(const QString& text, int from, int to) {
    if (from >= to)
        return;
    for (const Rule& rule : m_rules) {
        if (m_assembly && !rule.inAssembly)
            continue;
        // The text is cut at the end of the stretch but not at its start: match offsets remain
        // offsets in the line, and the pattern can still look at the character before from.
        auto it = rule.pattern.globalMatch(text.left(to), from);
        while (it.hasNext()) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    }
}

// In PRINT "Hi" ;x the quote at 6 sends 0 to 6 to the rules, the string takes 6 to 10, the blank
// at 10 is code again, and the comment runs from 11 to the end.
void Highlighter::highlightBlock(const QString& text) {
    // Walk the line once: code runs, strings and the comment that ends it.
    // (In assembly, ' quotes a text too and only ; starts a comment.)
    int codeStart = 0;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text[i];
        const bool quote = c == QLatin1Char('"') || (m_assembly && c == QLatin1Char('\''));
        if (quote) {
            applyRules(text, codeStart, i);
            int end = int(text.indexOf(c, i + 1));
            // A string without a closing quote runs to the end of the line.
            end = end < 0 ? n : end + 1;
            setFormat(i, end - i, stringFormat());
            // Continues behind the closing quote, which would otherwise open a new string.
            i = codeStart = end;
        } else if (c == QLatin1Char(';') || (!m_assembly && c == QLatin1Char('\''))) {
            applyRules(text, codeStart, i);
            setFormat(i, n - i, commentFormat());
            return;
        } else {
            ++i;
        }
    }
    applyRules(text, codeStart, n);
}
