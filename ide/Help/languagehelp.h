#pragma once
// The language reference inside the editor: docs/language.md rendered in a
// window of its own (Help, Language Reference, F1). F1 on a word of the
// document opens it at that keyword's entry: the section whose heading
// names it, else the row of a table that begins with it, else its first
// mention as code.
#include <QString>
#include <QWidget>

class QLabel;
class QTextBrowser;

class LanguageHelp : public QWidget {
    Q_OBJECT
public:
    static const char* const Title;  // the window's caption

    explicit LanguageHelp(QWidget* parent = nullptr);

    // Where the reference is read from: beside an installed kit
    // (APPDIR/../../share/doc/orvik-kit/docs), else the source tree's docs.
    static QStringList candidates(const QString& appDir);

    // Reads the reference (once); false when it is nowhere to be found
    // (the window then says where it looked).
    bool load(const QString& appDir);
    // Scrolls to word's entry and selects the word there; false (the view
    // stays at the top) when the reference does not know the word.
    bool showKeyword(const QString& word);

    QTextBrowser* browser() const { return m_browser; }
    QString loadedFrom() const { return m_from; }

    // The word of text around position: letters, digits, "_" and a type
    // suffix "$" or "%".
    static QString wordAt(const QString& text, int position);

private:
    QTextBrowser* m_browser;
    QString m_from;
};
