/*
 * Extends a plain text editor with a CR LF view of its text, a line number margin, breakpoints and
 * an execution line. The CR LF methods count two characters per line end where the Qt document
 * counts one; crlfOffset and position translate between the two. Breakpoints and the execution
 * line are held as text cursors, which move with their text as it is edited. The coloured lines
 * are rebuilt together in highlightCurrentLine, so a change to the caret, the execution line, the
 * marks or the background ends there.
 */
#include "Editor/codeedit.h"

#include "Editor/highlighter.h"
#include "Editor/linenumberarea.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Text1"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lineNumbers = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            &CodeEdit::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEdit::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            &CodeEdit::highlightCurrentLine);
    // The connections above react only to later changes, so the starting state is set up by hand.
    updateLineNumberAreaWidth();
    updateHighlighter(true);
    highlightCurrentLine();
}

QString CodeEdit::crlfText() const {
    // The raw text keeps every character (the plain-text form would turn a
    // non-breaking space, byte 160, into a blank); blocks end with U+2029.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void CodeEdit::setCrlfText(const QString& text) {
    // A large text is put in without colouring, which would slow it down.
    const bool coloured = text.size() <= HighlightLimit;
    // A highlighter left from a smaller text has to go before the large one arrives. A small text
    // gets one afterwards if the previous text had none.
    if (!coloured)
        updateHighlighter(false);
    setPlainText(text);
    if (coloured)
        updateHighlighter(true);
}

int CodeEdit::crlfLength() const {
    // characterCount includes a separator after the last block, hence the first - 1; each line end
    // between blocks then adds its LF. "ab\r\nc" gives 5 - 1 + 2 - 1 = 5.
    return document()->characterCount() - 1 + document()->blockCount() - 1;
}

int CodeEdit::crlfOffset(int pos) const {
    // The block number equals the count of line ends before pos, each worth one extra character:
    // in "ab\r\nc" the c is at position 3 in block 1, so at offset 4. A pos outside the document
    // is counted as if in the last block.
    const QTextBlock block = document()->findBlock(pos);
    return pos + (block.isValid() ? block.blockNumber() : document()->blockCount() - 1);
}

int CodeEdit::position(int offset) const {
    // Block n starts at offset position + n of the CR LF text (each block
    // before it adds the LF of its CR LF): find the last block starting at
    // or before the offset by halving, each look-up being cheap.
    const QTextDocument* doc = document();
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        // Rounding up keeps the loop moving: with lo = 0 and hi = 1, rounding down would give mid
        // = 0 and could set lo to 0 forever.
        const int mid = (lo + hi + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = doc->findBlockByNumber(lo);
    const int endOffset = b.position() + lo + b.length() - 1; // CR or end
    // In "ab\r\nc" offset 2 (the CR) gives position 2, offset 3 (the LF) falls through to position
    // 2 as well, and offset 4 gives 4 - 1 = 3. An offset past the end of the text is held to the
    // end of the last block.
    if (offset <= endOffset || !b.next().isValid())
        return std::min(offset - lo, b.position() + b.length() - 1);
    return b.position() + b.length() - 1; // between CR and LF: the line end
}

int CodeEdit::crlfSelectionStart() const {
    return crlfOffset(textCursor().selectionStart());
}

int CodeEdit::crlfSelectionLength() const {
    const QTextCursor c = textCursor();
    // Both ends are converted before subtracting, so each line end inside the selection counts as
    // two.
    return crlfOffset(c.selectionEnd()) - crlfOffset(c.selectionStart());
}

QString CodeEdit::crlfSelectedText() const {
    return crlfText().mid(crlfSelectionStart(), crlfSelectionLength());
}

void CodeEdit::setCrlfSelection(int start, int length) {
    QTextCursor c = textCursor();
    // The first call sets the anchor, the second drags the caret to the end. An end that falls
    // between CR and LF leaves that line break out of the selection.
    c.setPosition(position(start));
    c.setPosition(position(start + length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void CodeEdit::replaceSelection(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor c = textCursor();
    // Removes the selected text and inserts the new one as a single undo step. The cursor is a
    // copy, so it is set back to place the visible caret after the insertion.
    c.insertText(plain);
    setTextCursor(c);
}

void CodeEdit::setAssembly(bool assembly) {
    // Remembered even without a highlighter, as updateHighlighter hands it to the next one it
    // creates.
    m_assembly = assembly;
    if (m_highlighter)
        m_highlighter->setAssembly(assembly);
}

bool CodeEdit::isHighlighted() const {
    return m_highlighter != nullptr;
}

void CodeEdit::updateHighlighter(bool wanted) {
    if (wanted && !m_highlighter) {
        m_highlighter = new Highlighter(document());
        m_highlighter->setAssembly(m_assembly);
    } else if (!wanted && m_highlighter) {
        // Detaching clears the colours already laid on the text. The pointer must then become
        // null, since isHighlighted and the next creation both test it.
        m_highlighter->setDocument(nullptr);
        delete m_highlighter;
        m_highlighter = nullptr;
    }
}

void CodeEdit::setBackground(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    // Keep the text readable on a dark background.
    p.setColor(QPalette::Text, color.lightness() < 110 ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(p);
    // The current line's colour is derived from the background, and the margin paints its own, so
    // both need refreshing.
    highlightCurrentLine();
    m_lineNumbers->update();
}

QColor CodeEdit::background() const {
    return palette().color(QPalette::Base);
}

bool CodeEdit::event(QEvent* e) {
    // Cut and copy belong to the frame's commands (Ctrl+X, Ctrl+C), which go
    // through the environment's clipboard service.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
            // Accepting the override would claim the key for this widget; ignoring it, without
            // asking the base class, lets the frame's shortcut fire.
            e->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(e);
}

void CodeEdit::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    emit focusReceived();
}

int CodeEdit::lineNumberAreaWidth() const {
    int digits = 1;
    // For 1234 lines the loop runs at 1234, 123 and 12, giving 4 digits. Below 1000 lines the
    // width stays at three digits, so the text does not shift as lines are added.
    for (int max = std::max(1, blockCount()); max >= 10; max /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

void CodeEdit::updateLineNumberAreaWidth() {
    // The number area does not include the extra margin, which therefore lies free between the
    // numbers and the text.
    setViewportMargins(lineNumberAreaWidth() + m_extraMargin, 0, 0, 0);
}

void CodeEdit::setExtraMargin(int width) {
    m_extraMargin = width;
    updateLineNumberAreaWidth();
}

void CodeEdit::updateLineNumberArea(const QRect& rect, int dy) {
    // A scroll moves the painted numbers along by dy pixels; otherwise just the strip beside the
    // changed text is repainted.
    if (dy)
        m_lineNumbers->scroll(0, dy);
    else
        m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth();
}

void CodeEdit::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    m_lineNumbers->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void CodeEdit::paintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_lineNumbers);
    const QColor base = background();
    painter.fillRect(event->rect(), base.lightness() < 110 ? base.lighter(140) : base.darker(108));
    painter.setPen(base.lightness() < 110 ? QColor(200, 200, 200) : QColor(110, 110, 110));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    // Starts at the first visible block and stops below the strip to be painted, so the cost
    // depends on what is on screen and not on the document's length. Each block's top is the
    // bottom of the one before.
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            if (breakpointLines().contains(number + 1)) {
                // The dot is at most 10 pixels wide and centred in the line: a font height of 16
                // gives d = 10 and starts it 3 pixels down.
                const int d = std::min(fontMetrics().height() - 4, 10);
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setBrush(QColor(200, 30, 30));
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(2, top + (fontMetrics().height() - d) / 2, d, d);
                painter.restore();
            }
            painter.drawText(0, top, m_lineNumbers->width() - 4, fontMetrics().height(),
                             Qt::AlignRight, QString::number(number + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

void CodeEdit::highlightCurrentLine() {
    QList<QTextEdit::ExtraSelection> selections;
    QTextEdit::ExtraSelection line;
    const QColor base = background();
    line.format.setBackground(base.lightness() < 110 ? base.lighter(150) : QColor(255, 250, 205));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    // Without this, a selection over several lines would colour all of them as the current line.
    line.cursor.clearSelection();
    selections.append(line);
    if (m_executionShown) {
        QTextEdit::ExtraSelection stop;
        stop.format.setBackground(QColor(255, 220, 120));
        stop.format.setProperty(QTextFormat::FullWidthSelection, true);
        stop.cursor = m_execution;
        selections.append(stop);
    }
    // setExtraSelections replaces the whole list, so the marks have to be added again on each
    // rebuild.
    selections.append(m_marks);
    setExtraSelections(selections);
}

void CodeEdit::setMarks(const QList<QTextEdit::ExtraSelection>& marks) {
    m_marks = marks;
    highlightCurrentLine();
}

void CodeEdit::toggleBreakpoint(int line) {
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    bool removed = false;
    // Joining lines can leave several breakpoints in one block, so all of them are removed; going
    // backwards keeps the remaining indexes valid.
    for (qsizetype i = m_breakpoints.size() - 1; i >= 0; --i)
        if (m_breakpoints[i].block() == block) {
            m_breakpoints.removeAt(i);
            removed = true;
        }
    if (!removed) {
        QTextCursor mark(document());
        mark.setPosition(block.position());
        m_breakpoints.append(mark);
    }
    m_lineNumbers->update();
    emit breakpointsChanged();
}

QList<int> CodeEdit::breakpointLines() const {
    QList<int> lines;
    for (const QTextCursor& c : m_breakpoints)
        if (!c.isNull())
            lines.append(c.blockNumber() + 1);
    // Breakpoints are stored in the order they were set, and joined lines may hold two; callers
    // get ascending numbers without repeats.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

void CodeEdit::setExecutionLine(int line) {
    // Zero, a negative number or a line past the end gives an invalid block, which takes the
    // execution line away.
    const QTextBlock block = line > 0 ? document()->findBlockByNumber(line - 1) : QTextBlock();
    m_executionShown = block.isValid();
    if (m_executionShown) {
        m_execution = QTextCursor(document());
        m_execution.setPosition(block.position());
        // The caret moves too, because ensureCursorVisible scrolls to the caret.
        QTextCursor caret = textCursor();
        caret.setPosition(block.position());
        setTextCursor(caret);
        ensureCursorVisible();
    }
    // Needed even though a moving caret triggers the same rebuild: clearing the line, or stopping
    // where the caret already stands, sends no signal.
    highlightCurrentLine();
}

int CodeEdit::executionLine() const {
    // Read from the cursor, so the number follows edits made since the line was set; 0 means none
    // is shown.
    return m_executionShown ? m_execution.blockNumber() + 1 : 0;
}
