#pragma once
// Text1, the text of a document window. Qt holds one character between
// lines; the rest of the environment sees the text with CR LF line ends and
// caret offsets counted in that text, which is what the methods named crlf
// give and take. Adds a line-number gutter, a highlighted current line and
// syntax colouring, none of which touches the text.
#include <QList>
#include <QPlainTextEdit>
#include <QTextCursor>

class Highlighter;
class LineNumberArea;

class CodeEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEdit(QWidget* parent = nullptr);

    // Documents larger than this are not coloured, to stay fast.
    static constexpr qsizetype HighlightLimit = 1024 * 1024;

    QString crlfText() const;
    void setCrlfText(const QString& text);
    int crlfLength() const;
    int crlfSelectionStart() const;
    int crlfSelectionLength() const;
    QString crlfSelectedText() const;
    void setCrlfSelection(int start, int length);
    void replaceSelection(const QString& text);

    // Offsets between the two views of the text.
    int crlfOffset(int position) const;
    int position(int crlfOffset) const;

    bool isHighlighted() const;
    // Colours the text as assembly (true) or as Orvik source.
    void setAssembly(bool assembly);
    bool isAssembly() const { return m_assembly; }
    void setBackground(const QColor& color);
    QColor background() const;

    int lineNumberAreaWidth() const;
    void paintLineNumbers(QPaintEvent* event);
    LineNumberArea* lineNumberArea() const { return m_lineNumbers; }

    // Breakpoint marks in the gutter. A mark stays on its line while the
    // text is edited (it is a cursor at the line's start); the mark of a
    // deleted line goes to the line that takes its place. Lines are
    // 1-based; the list is sorted without repeats.
    void toggleBreakpoint(int line);
    QList<int> breakpointLines() const;
    // The line where a debugged program stands, shown in its own colour;
    // 0 shows none.
    void setExecutionLine(int line);
    int executionLine() const;
    // Marks of the editor's helpers (the error found while typing), drawn
    // after the current line and the execution line.
    void setMarks(const QList<QTextEdit::ExtraSelection>& marks);
    // Room kept free right of the line numbers for a helper's own margin
    // (the folding marks).
    void setExtraMargin(int width);
    int extraMargin() const { return m_extraMargin; }

signals:
    void breakpointsChanged();

    void focusReceived();

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateLineNumberAreaWidth();
    void updateLineNumberArea(const QRect& rect, int dy);
    void highlightCurrentLine();
    void updateHighlighter(bool wanted);

    LineNumberArea* m_lineNumbers;
    QList<QTextCursor> m_breakpoints;
    QTextCursor m_execution;
    bool m_executionShown = false;
    QList<QTextEdit::ExtraSelection> m_marks;
    int m_extraMargin = 0;
    Highlighter* m_highlighter = nullptr;
    bool m_assembly = false;
};
