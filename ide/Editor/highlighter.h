#pragma once
// Colours Orvik source: keywords, built-in functions, numbers, strings and
// comments. A comment starts at ' or ; outside a double-quoted string.
// Only the look changes; the text and its unsaved-changes flag do not.
#include <QList>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class Highlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit Highlighter(QTextDocument* document);

    // Assembly files: only numbers, quoted texts and ; comments are coloured.
    void setAssembly(bool assembly);
    bool isAssembly() const { return m_assembly; }

    // The format a character of the block text would get (for tests).
    static QTextCharFormat keywordFormat();
    static QTextCharFormat functionFormat();
    static QTextCharFormat stringFormat();
    static QTextCharFormat commentFormat();
    static QTextCharFormat numberFormat();

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
        bool inAssembly; // also applies to assembly files
    };
    void applyRules(const QString& text, int from, int to);
    QList<Rule> m_rules;
    bool m_assembly = false;
};
