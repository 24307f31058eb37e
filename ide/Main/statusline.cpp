/*
 * Shows the caret position of the active editor by listening to one editor at a time. When the MDI
 * area activates another window, follow() moves the cursor connection to it and updateCaret()
 * rewrites the label.
 */
#include "Main/statusline.h"

#include "Editor/codeedit.h"
#include "Editor/editor.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

StatusLine::StatusLine(QStatusBar& bar, QMdiArea& area)
    : QObject(&bar), m_bar(bar), m_area(area), m_caret(new QLabel(&bar)) {
    m_caret->setObjectName(QStringLiteral("caretPosition"));
    m_caret->setMinimumWidth(120);
    m_bar.addPermanentWidget(m_caret);
    connect(&m_area, &QMdiArea::subWindowActivated, this, &StatusLine::follow);
}

QString StatusLine::caretText() const {
    return m_caret->text();
}

void StatusLine::showMessage(const QString& text) {
    m_bar.showMessage(text, 10000);
}

void StatusLine::follow(QMdiSubWindow* window) {
    // Without this, editors left behind would go on triggering updates.
    disconnect(m_cursorMoves);
    if (auto* e = qobject_cast<Editor*>(window))
        m_cursorMoves = connect(e->text(), &QPlainTextEdit::cursorPositionChanged, this,
                                &StatusLine::updateCaret);
    updateCaret();
}

void StatusLine::updateCaret() {
    auto* e = qobject_cast<Editor*>(m_area.currentSubWindow());
    // With no visible editor active the label is empty.
    if (!e || e->isHidden()) {
        m_caret->clear();
        return;
    }
    // Both numbers count from 0, so block 11, position 4 shows as "Ln 12, Col 5".
    const QTextCursor c = e->text()->textCursor();
    m_caret->setText(QStringLiteral("Ln %1, Col %2")
                         .arg(c.blockNumber() + 1)
                         .arg(c.positionInBlock() + 1));
}
