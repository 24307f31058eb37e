#pragma once
// Folding and closing of blocks in a source document. The blocks are the
// ones the compiler's outline reports (SUB, IF, FOR, DO, SELECT CASE, ASM);
// a margin right of the line numbers shows "-" on the first line of each
// block of more than two lines and "+" while it is folded; a click there
// folds the lines between its first and last line (the closing line stays
// in sight) or unfolds them. A fold whose block is gone after an edit opens
// again.
// Closing: Enter at the end of a line that opens a block (IF ... THEN, FOR,
// DO, SELECT CASE, SUB, ASM) also writes the closing line (END IF, NEXT,
// LOOP, END SELECT, END SUB, END ASM) below the new line, unless the next
// line at that indentation closes it already; one undo takes the closing
// line away again and keeps the new line.
#include "Assist/compilerquery.h"

#include <QObject>
#include <QSet>
#include <QTextCursor>
#include <QWidget>

class CodeEdit;
class LiveCheck;
class FoldMargin;

class Folding : public QObject {
    Q_OBJECT
public:
    Folding(CodeEdit* edit, LiveCheck* live);

    // The blocks that can be folded: more than two lines, by first line.
    QList<OutlineBlock> foldable() const;
    bool isFolded(int firstLine) const { return foldedLines().contains(firstLine); }
    // Folds or unfolds the block that begins on the line; false when none does.
    bool toggle(int firstLine);
    QWidget* margin() const;
    // The closing line that Enter at the end of this line adds, empty for none.
    static QString closerFor(const QString& line);

    static Folding* of(CodeEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void outlineChanged();
    void closeBlockAfterEnter();
    void placeMargin();
    // The lines the folds stand on now.
    QSet<int> foldedLines() const;

    CodeEdit* m_edit;
    LiveCheck* m_live;
    FoldMargin* m_margin;
    // The first lines of the folded blocks, as cursors at their starts, so
    // that a fold stays on its line while lines above it come and go.
    QList<QTextCursor> m_folded;
};

// The margin widget: paints the marks and takes the clicks.
class FoldMargin : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 12;
    FoldMargin(CodeEdit* edit, Folding* folding);
    // The line (1-based) shown at height y of the margin, 0 for none.
    int lineAt(int y) const;
    // The top of the line in the margin's coordinates, -1 when not shown.
    int topOf(int line) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CodeEdit* m_edit;
    Folding* m_folding;
};
