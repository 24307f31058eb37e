/*
 * Gives the gutter a widget of its own, while CodeEdit supplies its width and does its painting.
 */
#include "Editor/linenumberarea.h"

#include "Editor/codeedit.h"

#include <QMouseEvent>
#include <QTextBlock>

LineNumberArea::LineNumberArea(CodeEdit* editor) : QWidget(editor), m_editor(editor) {
    setObjectName(QStringLiteral("LineNumbers"));
}

QSize LineNumberArea::sizeHint() const {
    return QSize(m_editor->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent* event) {
    m_editor->paintLineNumbers(event);
}

void LineNumberArea::mousePressEvent(QMouseEvent* event) {
    // Only the height of the click matters. Block numbers start at 0, breakpoint lines at 1.
    const QTextCursor at = m_editor->cursorForPosition(QPoint(0, int(event->position().y())));
    m_editor->toggleBreakpoint(at.blockNumber() + 1);
}
