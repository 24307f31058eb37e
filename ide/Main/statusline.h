#pragma once
// The frame's status bar: the line and column of the caret in the active
// document at the right ("Ln 12, Col 5"), short messages at the left.
#include <QMetaObject>
#include <QObject>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;

class StatusLine : public QObject {
    Q_OBJECT
public:
    StatusLine(QStatusBar& bar, QMdiArea& area);

    QString caretText() const;
    // A message that goes after a while.
    void showMessage(const QString& text);

private:
    void follow(QMdiSubWindow* window);
    void updateCaret();

    QStatusBar& m_bar;
    QMdiArea& m_area;
    QLabel* m_caret;
    QMetaObject::Connection m_cursorMoves;
};
