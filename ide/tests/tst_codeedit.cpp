// Text1: the CR LF view of its text and offsets, and the colouring, line
// numbers and current line that leave text and unsaved state alone.
#include "Editor/codeedit.h"
#include "Editor/highlighter.h"
#include "Editor/linenumberarea.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

// Each test sets a text through the CR LF functions of a CodeEdit and compares what comes back, or
// looks at the layout and the extra selections that the editor made from it. The table-driven
// tests take their rows from the _data function of the same name. Every test builds its own
// editor, so no state passes between them. Colours are read from the block layouts, since
// colouring does not go into the document's text.
class CodeEditTest : public QObject {
    Q_OBJECT

    // The format of the character at a block's column, as colouring left it.
    static QTextCharFormat formatAt(const QTextBlock& block, int column) {
        // A range covers its start up to but not including start + length. A column that no range
        // covers gets the default format, which the tables call "plain".
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length)
                return r.format;
        return QTextCharFormat();
    }

private slots:
    void crlfView_data();
    void crlfView();
    void offsetsBothWays_data();
    void offsetsBothWays();
    void selectionAcrossLines();
    void everyByteSurvives();
    void colouring_data();
    void colouring();
    void assemblyColouring_data();
    void assemblyColouring();
    void colouringLeavesTextUnmodified();
    void largeDocumentIsNotColoured();
    void lineNumbersWidenWithLines();
    void currentLineIsHighlighted();
};

// The length counts CR and LF separately: "A\r\n" is 1 + 2 = 3, and two empty lines before an "x"
// are 2 + 2 + 1 = 5.
void CodeEditTest::crlfView_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<int>("length");
    QTest::newRow("one line") << "A\r\n" << "A\r\n" << 3;
    QTest::newRow("no line end") << "AB" << "AB" << 2;
    QTest::newRow("empty lines") << "\r\n\r\nx" << "\r\n\r\nx" << 5;
    QTest::newRow("empty") << "" << "" << 0;
}

void CodeEditTest::crlfView() {
    QFETCH(QString, given);
    QFETCH(QString, seen);
    QFETCH(int, length);
    CodeEdit edit;
    edit.setCrlfText(given);
    QCOMPARE(edit.crlfText(), seen);
    QCOMPARE(edit.crlfLength(), length);
}

// A line end takes two characters in the CR LF text but one position in Qt, so a position is the
// offset less the number of line ends before it. Offset 8 has two line ends before it and gives 6;
// offset 12 has three and gives 9.
void CodeEditTest::offsetsBothWays_data() {
    QTest::addColumn<int>("offset");   // in "ab\r\ncd\r\n\r\nef"
    QTest::addColumn<int>("position"); // in Qt's "ab|cd||ef"
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("end of first line") << 2 << 2;
    QTest::newRow("second line") << 4 << 3;
    QTest::newRow("inside second line") << 5 << 4;
    QTest::newRow("empty line") << 8 << 6;
    QTest::newRow("last line") << 10 << 7;
    QTest::newRow("end") << 12 << 9;
}

void CodeEditTest::offsetsBothWays() {
    QFETCH(int, offset);
    QFETCH(int, position);
    CodeEdit edit;
    edit.setCrlfText("ab\r\ncd\r\n\r\nef");
    QCOMPARE(edit.position(offset), position);
    // The way back is exact only for offsets that do not fall between CR and LF. Offset 3 goes to
    // position 2, which goes back to offset 2, and so it has no row in the table.
    QCOMPARE(edit.crlfOffset(position), offset);
    // Between CR and LF counts as the line end.
    QCOMPARE(edit.position(3), 2);
}

// From offset 2 the five characters are "e", CR, LF, "t" and "w", so a line end adds two to the
// selection's length. Replacing them leaves "on" before and "o" after the new text, which brings a
// line end of its own.
void CodeEditTest::selectionAcrossLines() {
    CodeEdit edit;
    edit.setCrlfText("one\r\ntwo\r\n");
    edit.setCrlfSelection(2, 5);
    QCOMPARE(edit.crlfSelectionStart(), 2);
    QCOMPARE(edit.crlfSelectionLength(), 5);
    QCOMPARE(edit.crlfSelectedText(), QString("e\r\ntw"));
    edit.replaceSelection("X\r\nY");
    QCOMPARE(edit.crlfText(), QString("onX\r\nYo\r\n"));
}

void CodeEditTest::everyByteSurvives() {
    // Every byte but the line ends, through the document and back.
    QByteArray bytes;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    // Latin-1 gives each byte the character of the same number, so the comparison is byte for
    // byte. Byte 0xA0 is a hard one: QTextDocument::toPlainText turns a no-break space into a
    // plain space.
    CodeEdit edit;
    edit.setCrlfText(QString::fromLatin1(bytes) + "\r\n");
    QCOMPARE(edit.crlfText().toLatin1(), bytes + "\r\n");
}

// The column counts from 0 and picks a single character to look at. In the string row, column 8 is
// the "F" of IF inside the quotes; in the row with a comment mark in a string, column 14 is the
// "c" after them, which would have the comment's colour if the semicolon counted.
void CodeEditTest::colouring_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("kind");
    QTest::newRow("keyword") << "PRINT x" << 0 << "keyword";
    QTest::newRow("keyword, lower case") << "for i = 1 to 9" << 0 << "keyword";
    QTest::newRow("plain name") << "PRINT x" << 6 << "plain";
    QTest::newRow("name holding a keyword") << "PRINTER = 1" << 0 << "plain";
    QTest::newRow("function") << "a = LEN(b$)" << 4 << "function";
    QTest::newRow("string function") << "a$ = CHR$(65)" << 5 << "function";
    QTest::newRow("string") << "PRINT \"IF ' x\"" << 8 << "string";
    QTest::newRow("quote comment") << "x = 1 ' PRINT" << 9 << "comment";
    QTest::newRow("semicolon comment") << "; FOR" << 3 << "comment";
    QTest::newRow("comment mark in a string") << "PRINT \"a;b\" + c" << 14 << "plain";
    QTest::newRow("number") << "x = 42" << 4 << "number";
}

void CodeEditTest::colouring() {
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, kind);
    CodeEdit edit;
    edit.setCrlfText(line + "\r\n");
    // Checked first, as the "plain" rows would also pass with colouring turned off.
    QVERIFY(edit.isHighlighted());
    const QTextCharFormat format = formatAt(edit.document()->firstBlock(), column);
    // Stays the default format for "plain", which matches none of the cases below.
    QTextCharFormat expected;
    if (kind == "keyword")
        expected = Highlighter::keywordFormat();
    else if (kind == "function")
        expected = Highlighter::functionFormat();
    else if (kind == "string")
        expected = Highlighter::stringFormat();
    else if (kind == "comment")
        expected = Highlighter::commentFormat();
    else if (kind == "number")
        expected = Highlighter::numberFormat();
    // Only the foreground colour is compared, so a change to weight or slant does not fail here.
    QCOMPARE(format.foreground().color(), expected.foreground().color());
}

// The quote has another meaning than in Orvik source: there it starts a comment, here it encloses
// a text. Column 5 of "db 'a;b', 0" is the semicolon inside that text, which must not start a
// comment either.
void CodeEditTest::assemblyColouring_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("kind");
    QTest::newRow("no Orvik keywords") << "out dx, al" << 0 << "plain";
    QTest::newRow("semicolon comment") << "ret ; back" << 7 << "comment";
    QTest::newRow("quote is a text") << "db 'a;b', 0" << 5 << "string";
    QTest::newRow("number") << "mov ax, 12" << 8 << "number";
    QTest::newRow("hexadecimal") << "mov dx, 0x3c8" << 10 << "number";
    QTest::newRow("hexadecimal with h") << "mov al, 0FFh" << 9 << "number";
}

void CodeEditTest::assemblyColouring() {
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, kind);
    CodeEdit edit;
    // The language is set before the text, so the text is coloured by the assembly rules from the
    // start.
    edit.setAssembly(true);
    edit.setCrlfText(line + "\r\n");
    const QColor colour = formatAt(edit.document()->firstBlock(), column).foreground().color();
    if (kind == "plain")
        QCOMPARE(colour, QTextCharFormat().foreground().color());
    else if (kind == "comment")
        QCOMPARE(colour, Highlighter::commentFormat().foreground().color());
    else if (kind == "string")
        QCOMPARE(colour, Highlighter::stringFormat().foreground().color());
    else
        QCOMPARE(colour, Highlighter::numberFormat().foreground().color());
    // Back to Orvik source: OUT is a keyword again.
    edit.setAssembly(false);
    // The text is set again after the switch, so this does not show whether the switch alone
    // recolours what is already there.
    edit.setCrlfText("out dx, al\r\n");
    QCOMPARE(formatAt(edit.document()->firstBlock(), 0).foreground().color(),
             Highlighter::keywordFormat().foreground().color());
}

void CodeEditTest::colouringLeavesTextUnmodified() {
    CodeEdit edit;
    edit.setCrlfText("' c\r\nPRINT \"x\"\r\nFOR i = 1 TO 2\r\n");
    // Cleared before the spy is made, so that the signal of this very change is not counted.
    edit.document()->setModified(false);
    QSignalSpy changes(edit.document(), &QTextDocument::modificationChanged);
    const QString before = edit.crlfText();
    // A QSyntaxHighlighter may put off its work to the event loop, so the events are handled
    // before the formats are looked at.
    edit.show();
    QCoreApplication::processEvents();
    // Recolouring every line must not count as an edit.
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        QVERIFY(!b.layout()->formats().isEmpty() || b.text().isEmpty());
    QCOMPARE(changes.count(), 0);
    QVERIFY(!edit.document()->isModified());
    QCOMPARE(edit.crlfText(), before);
    // A real edit does count.
    QTest::keyClicks(&edit, "x");
    // The signal tells of a change of state and not of each edit, so the first key typed into an
    // unmodified document gives exactly one.
    QCOMPARE(changes.count(), 1);
}

void CodeEditTest::largeDocumentIsNotColoured() {
    CodeEdit edit;
    const QString line = "PRINT \"a fairly long line of text for a big document\"\r\n";
    QString text;
    // Ends at the first size above the limit, at most one line beyond it.
    while (text.size() <= CodeEdit::HighlightLimit)
        text += line;
    edit.setCrlfText(text);
    QVERIFY(!edit.isHighlighted());
    // The same editor takes a short text next: colouring must come back and not stay off once it
    // was turned off.
    edit.setCrlfText("PRINT\r\n");
    QVERIFY(edit.isHighlighted());
}

void CodeEditTest::lineNumbersWidenWithLines() {
    CodeEdit edit;
    edit.setCrlfText("a\r\nb\r\n");
    edit.resize(400, 300);
    edit.show();
    QVERIFY(edit.lineNumberArea());
    const int narrow = edit.lineNumberAreaWidth();
    QVERIFY(narrow > 0);
    // The text area has to begin to the right of the numbers, or they would cover the text.
    QCOMPARE(edit.viewport()->geometry().left() >= narrow, true);
    QString many;
    // Two short lines need one digit, 12000 lines need five, so the area must grow.
    for (int i = 0; i < 12000; ++i)
        many += "x\r\n";
    edit.setCrlfText(many);
    QVERIFY(edit.lineNumberAreaWidth() > narrow);
}

void CodeEditTest::currentLineIsHighlighted() {
    CodeEdit edit;
    edit.setCrlfText("one\r\ntwo\r\nthree\r\n");
    // "one" and its line end take offsets 0 to 4, so offset 6 is the "w" of "two", in block 1.
    edit.setCrlfSelection(6, 0); // on line 2
    const QList<QTextEdit::ExtraSelection> extra = edit.extraSelections();
    QCOMPARE(extra.size(), 1);
    QVERIFY(extra[0].format.property(QTextFormat::FullWidthSelection).toBool());
    QCOMPARE(extra[0].cursor.block().blockNumber(), 1);
    // The second line ends with offset 9, so 12 falls inside "three", in block 2. The mark must
    // follow the caret and leave none behind on the old line.
    edit.setCrlfSelection(12, 0);
    QCOMPARE(edit.extraSelections()[0].cursor.block().blockNumber(), 2);
}

QTEST_MAIN(CodeEditTest)
#include "tst_codeedit.moc"
