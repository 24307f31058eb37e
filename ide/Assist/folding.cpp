/*
 * Hides and shows the inner lines of blocks, draws the margin for it, and adds closing lines when
 * Enter is pressed. The blocks come from the live check's outline; each new outline drops folds
 * that no longer have a block and then applies the rest. A click in the margin goes through toggle
 * to the same apply, which works out the visibility of every line from m_folded. Closing a block
 * does not use the outline: it looks only at the text of the opening line and the lines after it.
 */
#include "Assist/folding.h"

#include "Assist/livecheck.h"
#include "Editor/codeedit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace {
// The first word of an opening line and the line that closes its block.
struct Closer {
    const char* opener;
    const char* closer;
};
// The openers are in lower case because closerFor lowers the first word before comparing.
const Closer closers[] = {{"if", "END IF"},   {"for", "NEXT"},        {"do", "LOOP"},
                          {"select", "END SELECT"}, {"sub", "END SUB"}, {"asm", "END ASM"}};

// Gives the leading spaces and tabs as they stand, so an added closer repeats them exactly. A tab
// counts as one character when lengths are compared.
QString indentOf(const QString& line) {
    int i = 0;
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    return line.left(i);
}

QStringList wordsOf(const QString& line) {
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

Folding::Folding(CodeEdit* edit, LiveCheck* live)
    : QObject(edit), m_edit(edit), m_live(live), m_margin(new FoldMargin(edit, this)) {
    setObjectName(QStringLiteral("Folding"));
    edit->setExtraMargin(FoldMargin::Width);
    edit->installEventFilter(this);
    connect(live, &LiveCheck::outlineChanged, this, &Folding::outlineChanged);
    // On scrolling, dy is the distance and the margin's pixels move along; otherwise only the
    // strip beside the changed text is repainted.
    connect(edit, &QPlainTextEdit::updateRequest, m_margin, [this](const QRect& r, int dy) {
        if (dy)
            m_margin->scroll(0, dy);
        else
            m_margin->update(0, r.y(), m_margin->width(), r.height());
    });
    placeMargin();
}

Folding* Folding::of(CodeEdit* edit) {
    return edit ? edit->findChild<Folding*>(QStringLiteral("Folding"), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* Folding::margin() const { return m_margin; }

QList<OutlineBlock> Folding::foldable() const {
    QList<OutlineBlock> blocks;
    QSet<int> firsts;
    for (const OutlineBlock& b : m_live->outline().blocks)
        if (b.last - b.first >= 2 && !firsts.contains(b.first)) {
            blocks.append(b);
            firsts.insert(b.first);
        }
    return blocks;
}

bool Folding::toggle(int firstLine) {
    for (const OutlineBlock& b : foldable())
        if (b.first == firstLine) {
            const qsizetype before = m_folded.size();
            // Removing first and comparing the sizes tells the two cases apart: if nothing was
            // removed, the block was open and is folded now.
            m_folded.removeIf([firstLine](const QTextCursor& c) { return c.blockNumber() + 1 == firstLine; });
            if (m_folded.size() == before)
                m_folded.append(QTextCursor(m_edit->document()->findBlockByNumber(firstLine - 1)));
            apply();
            return true;
        }
    return false;
}

// Every line is shown but the inner lines of the folded blocks.
void Folding::apply() {
    QSet<int> hidden;
    const QSet<int> folded = foldedLines();
    for (const OutlineBlock& b : foldable())
        if (folded.contains(b.first))
            for (int line = b.first + 1; line < b.last; ++line)
                hidden.insert(line);
    QTextDocument* doc = m_edit->document();
    bool changed = false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const bool visible = !hidden.contains(block.blockNumber() + 1);
        if (block.isVisible() != visible) {
            block.setVisible(visible);
            changed = true;
        }
    }
    if (changed) {
        // The caret does not stay in a hidden line.
        const QTextBlock caret = m_edit->textCursor().block();
        if (!caret.isVisible()) {
            // Goes up to the nearest visible line, which for a folded block is normally its
            // opening line.
            QTextBlock up = caret;
            while (up.isValid() && !up.isVisible())
                up = up.previous();
            if (up.isValid())
                m_edit->setTextCursor(QTextCursor(up));
        }
        // Changing the visibility of a block does not lay out the text again by itself; marking
        // the contents dirty makes the layout take the new heights.
        doc->markContentsDirty(0, doc->characterCount());
        m_edit->viewport()->update();
    }
    m_margin->update();
}

QSet<int> Folding::foldedLines() const {
    QSet<int> lines;
    for (const QTextCursor& c : m_folded)
        lines.insert(c.blockNumber() + 1);
    return lines;
}

// A fold stays while a block begins on its line.
void Folding::outlineChanged() {
    QSet<int> firsts;
    for (const OutlineBlock& b : foldable())
        firsts.insert(b.first);
    // The cursors have moved with the edits, so their present lines are compared with the new
    // outline. apply must follow, or the lines of a dropped fold would stay hidden.
    m_folded.removeIf([&firsts](const QTextCursor& c) { return !firsts.contains(c.blockNumber() + 1); });
    apply();
}

// Decides by the first word, after cutting the line at an apostrophe. "IF a THEN ' note" gives END
// IF, while "IF a THEN PRINT" gives nothing because its last word is not THEN.
QString Folding::closerFor(const QString& line) {
    QString code = line;
    const int comment = code.indexOf(QLatin1Char('\''));
    if (comment >= 0)
        code.truncate(comment);
    const QStringList words = wordsOf(code);
    if (words.isEmpty())
        return {};
    const QString first = words.first().toLower();
    for (const Closer& c : closers) {
        if (first != QLatin1String(c.opener))
            continue;
        // A one-line IF has its statement after THEN; a SELECT needs CASE.
        if (first == QLatin1String("if") && words.last().toLower() != QLatin1String("then"))
            return {};
        if (first == QLatin1String("select") &&
            (words.size() < 2 || words[1].toLower() != QLatin1String("case")))
            return {};
        return QString::fromLatin1(c.closer);
    }
    return {};
}

// Expects the caret on the line Enter has just made, so that the line before it is the opener.
void Folding::closeBlockAfterEnter() {
    QTextCursor c = m_edit->textCursor();
    const QTextBlock opener = c.block().previous();
    if (!opener.isValid() || m_edit->isAssembly())
        return;
    const QString closer = closerFor(opener.text());
    if (closer.isEmpty())
        return;
    const QString indent = indentOf(opener.text());
    // Already closed: the next line at the opener's indentation is the closer.
    for (QTextBlock next = c.block().next(); next.isValid(); next = next.next()) {
        const QString text = next.text();
        if (text.trimmed().isEmpty() || indentOf(text).size() > indent.size())
            continue;  // blank, or inside the block
        if (text.simplified().startsWith(closer, Qt::CaseInsensitive))
            return;
        break;
    }
    // The closer is inserted at or after this position, so the number still marks the caret's
    // place on the new line once the text has grown.
    const int caret = c.position();
    c.beginEditBlock();
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral("\n") + indent + closer);
    c.endEditBlock();
    c.setPosition(caret);
    m_edit->setTextCursor(c);
}

bool Folding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::Resize)
            placeMargin();
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Only a plain Enter at the very end of a line, with nothing selected, is handled
            // here. All others go on to the editor.
            if (enter && key->modifiers() == Qt::NoModifier && m_edit->textCursor().atBlockEnd() &&
                !m_edit->textCursor().hasSelection()) {
                // The new line first, as Enter makes it; then the closer, a step of its own.
                QTextCursor c = m_edit->textCursor();
                c.insertBlock();
                m_edit->setTextCursor(c);
                m_edit->ensureCursorVisible();
                closeBlockAfterEnter();
                // The line break has been made already; passing the key on would add a second one.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// The margin lies right of the line numbers, so its place depends on their width as well as on the
// size of the text.
void Folding::placeMargin() {
    const QRect cr = m_edit->contentsRect();
    m_margin->setGeometry(cr.left() + m_edit->lineNumberAreaWidth(), cr.top(), FoldMargin::Width, cr.height());
}

FoldMargin::FoldMargin(CodeEdit* edit, Folding* folding) : QWidget(edit), m_edit(edit), m_folding(folding) {
    setObjectName(QStringLiteral("FoldMargin"));
    setCursor(Qt::PointingHandCursor);
}

// Hidden lines give -1, so the opening line of a block inside a folded one gets no mark.
int FoldMargin::topOf(int line) const {
    const QTextBlock block = m_edit->document()->findBlockByNumber(line - 1);
    if (!block.isValid() || !block.isVisible())
        return -1;
    const QRect r = m_edit->cursorRect(QTextCursor(block));
    return r.top() - 1;
}

int FoldMargin::lineAt(int y) const {
    const QTextCursor c = m_edit->cursorForPosition(QPoint(0, y));
    return c.isNull() ? 0 : c.blockNumber() + 1;
}

void FoldMargin::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QColor base = m_edit->palette().color(QPalette::Base);
    p.fillRect(event->rect(), base);
    const int h = m_edit->fontMetrics().height();
    // The box is kept within both line height and margin width. With a height of 16 and Width 12,
    // d is min(14, 9) = 9 and the box begins 4 pixels below top.
    const int d = std::min(h - 2, Width - 3);
    p.setPen(QColor(120, 120, 120));
    for (const OutlineBlock& b : m_folding->foldable()) {
        const int top = topOf(b.first);
        if (top < 0 || top > height())
            continue;
        const QRect box(1, top + (h - d) / 2 + 1, d, d);
        p.drawRect(box);
        const int mid = box.center().y();
        p.drawLine(box.left() + 2, mid, box.right() - 2, mid);
        // The upright stroke turns the "-" into a "+".
        if (m_folding->isFolded(b.first))
            p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    }
}

// On a line where no foldable block begins, toggle finds nothing and the click has no effect.
void FoldMargin::mousePressEvent(QMouseEvent* event) {
    m_folding->toggle(lineAt(int(event->position().y())));
}
