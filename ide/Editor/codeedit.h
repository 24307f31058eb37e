#pragma once
// Text1, the text of a document window. Qt holds one character between
// lines; the rest of the environment sees the text with CR LF line ends and
// caret offsets counted in that text, which is what the methods named crlf
// give and take. Adds a line-number gutter, a highlighted current line and
// syntax colouring, none of which touches the text.
#include <QPlainTextEdit>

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

signals:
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
    Highlighter* m_highlighter = nullptr;
    bool m_assembly = false;
};
