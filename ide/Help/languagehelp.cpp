/*
 * Shows the language reference, a Markdown file, in a browser window and finds a keyword's entry
 * in it. load has to fill the browser before showKeyword has anything to search; showKeyword then
 * goes through the rendered document with findEntry, using a looser test each time the stricter
 * one finds nothing. wordAt picks the word out of a source line and depends on no window.
 */
#include "Help/languagehelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>

const char* const LanguageHelp::Title = "Orvik Language Reference";

LanguageHelp::LanguageHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("LanguageHelp"));
    setWindowTitle(QString::fromLatin1(Title));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    m_browser->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(760, 640);
}

QStringList LanguageHelp::candidates(const QString& appDir) {
    // cleanPath resolves the dots in the text alone: "/opt/kit/lib/ide" gives
    // "/opt/kit/share/doc/orvik-kit/docs/language.md". load takes the first place that opens, so
    // the order here is the order of preference.
    return {QDir::cleanPath(appDir + QStringLiteral("/../../share/doc/orvik-kit/docs/language.md")),
            QStringLiteral(ORVIK_DOCS_DIR "/language.md")};
}

bool LanguageHelp::load(const QString& appDir) {
    // m_from is set on success alone, so after a failure the next call looks again.
    if (!m_from.isEmpty())
        return true;
    const QStringList places = candidates(appDir);
    for (const QString& path : places) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        m_browser->setMarkdown(QString::fromUtf8(file.readAll()));
        // Links between sections and to the other documents resolve there.
        m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
        m_from = path;
        return true;
    }
    m_browser->setPlainText(QStringLiteral("The language reference language.md was not found. "
                                           "Looked in:\n") +
                            places.join(QLatin1Char('\n')));
    return false;
}

namespace {
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The first whole-word, case-exact match of word in the document for which
// accept holds, else a null cursor.
template <typename Accept>
QTextCursor findEntry(QTextDocument* doc, const QString& word, Accept accept) {
    QTextCursor at(doc);
    for (;;) {
        // The search goes on from the end of the last match, so a rejected match is not met again
        // and the loop ends with a null cursor.
        at = doc->find(word, at, QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
        if (at.isNull())
            return at;
        if (accept(at))
            return at;
    }
}
} // namespace

bool LanguageHelp::showKeyword(const QString& word) {
    QTextDocument* doc = m_browser->document();
    const QString key = word.toUpper();
    if (key.isEmpty())
        return false;
    // The code form `KEY` in the text, at the start of what it stands in.
    auto startsCode = [&key](const QTextCursor& c) {
        // A found cursor stands at the end of its match, so the text before the word is measured
        // from selectionStart.
        QTextCursor start(c);
        start.setPosition(c.selectionStart());
        const QString before = c.block().text().left(start.positionInBlock());
        return c.charFormat().fontFixedPitch() && before.trimmed().isEmpty();
    };
    QTextCursor found = findEntry(doc, key, [](const QTextCursor& c) {
        return c.block().blockFormat().headingLevel() > 0;
    });
    if (found.isNull())
        found = findEntry(doc, key, [&startsCode](const QTextCursor& c) {
            QTextTable* table = c.currentTable();
            return table && table->cellAt(c).column() == 0 && startsCode(c);
        });
    if (found.isNull())
        found = findEntry(doc, key, [](const QTextCursor& c) { return c.charFormat().fontFixedPitch(); });
    if (found.isNull()) {
        m_browser->moveCursor(QTextCursor::Start);
        return false;
    }
    // The entry comes to the top of the view, the word selected.
    m_browser->moveCursor(QTextCursor::End);
    // Coming from the end, the view has to scroll upwards to reach the match, which leaves it at
    // the upper edge.
    m_browser->setTextCursor(found);
    m_browser->ensureCursorVisible();
    return true;
}

QString LanguageHelp::wordAt(const QString& text, int position) {
    // Grows from the position both ways. In "x = left$(a)" position 6 gives start 4 and end 8, and
    // the suffix moves end to 9: "left$". A "$" or "%" with no word before it is not taken, and a
    // position between two spaces gives "".
    int start = std::clamp(position, 0, int(text.size()));
    int end = start;
    while (start > 0 && isWordChar(text[start - 1]))
        --start;
    while (end < text.size() && isWordChar(text[end]))
        ++end;
    if (end < text.size() && (text[end] == QLatin1Char('$') || text[end] == QLatin1Char('%')) &&
        end > start)
        ++end;
    return text.mid(start, end - start);
}
