#pragma once
// The gutter at the left of a document's text that shows line numbers.
#include <QWidget>

class CodeEdit;

class LineNumberArea : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberArea(CodeEdit* editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click in the gutter toggles the breakpoint of the line there.
    void mousePressEvent(QMouseEvent* event) override;

private:
    CodeEdit* m_editor;
};
