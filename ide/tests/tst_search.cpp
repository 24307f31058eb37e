// The search window and search again: case handling, where a scan starts,
// the frame held while the window is first up, and the messages.
#include "fixture.h"

#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"
#include "SearchBox/searchbox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Answer = DialogService::Answer;

// QTest calls init and cleanup around every test function and every data row, so one row's
// document, selection and search window are not handed on to the next. Tests script the dialogs
// through f.dialogs and run commands by their entry names.
class SearchTest : public QObject {
    Q_OBJECT
    Fixture f;

    // The file name has to be queued before the command is triggered, because Open asks for it
    // while trigger is still running. The text reaches the editor byte for byte from a file, so
    // the offsets in the tests can count CR and LF.
    CodeEdit* openText(const QByteArray& text) {
        f.dialogs.fileName(f.writeFile("s.bas", text));
        f.trigger("open");
        return f.activeText();
    }
    SearchBox* box() const { return f.frame->searchBox(); }
    // Works on a window that is already there: box() stays null until the search command has first
    // shown it with a document open. The window is left open afterwards, so callers end with
    // reject() to release the frame.
    void search(const QString& what, bool caseSensitive) {
        box()->searchText()->setText(what);
        box()->caseSensitive()->setChecked(caseSensitive);
        QTest::mouseClick(box()->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    }
    // QVERIFY returns only from the function it stands in. Kept apart like this, a failed close is
    // recorded and cleanup still goes on to f.finish().
    void closeDocuments() {
        QVERIFY(f.frame->documents().closeAllDocuments());
    }

private slots:
    void init() { f.start(); }
    void cleanup() {
        closeDocuments();
        const QStringList problems = f.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void searchWindowControls();
    void findText_data();
    void findText();
    void searchAgainMovesOn();
    void searchAgainUsesCaseOfLastSearch();
    void searchAgainByKey();
    void emptyTextDoesNothing();
    void firstShowingTakesSelectionAndHoldsFrame();
    void cancelHidesAndKeepsState_data();
    void cancelHidesAndKeepsState();
    void returnAlwaysSearches();
    void searchWithoutDocument_data();
    void searchWithoutDocument();
    void toolbarSearchNeedsDocument();
};

void SearchTest::searchWindowControls() {
    QVERIFY(openText("x\r\n"));
    QVERIFY(f.trigger("search"));
    SearchBox* b = box();
    QVERIFY(b);
    QVERIFY(b->isVisible());
    QCOMPARE(b->objectName(), QString("SearchBox"));
    QCOMPARE(b->windowTitle(), QString("Search..."));
    QCOMPARE(b->findChild<QLabel*>("Label1")->text(), QString("Search For:"));
    // Empty because nothing is selected in the opened text; a selection would have been taken over
    // as the search text.
    QCOMPARE(b->findChild<QLineEdit*>("Text1")->text(), QString());
    QCOMPARE(b->findChild<QCheckBox*>("Check1")->text(), QString("Case Sensitive"));
    QVERIFY(!b->findChild<QCheckBox*>("Check1")->isChecked());
    auto* search = b->findChild<QPushButton*>("Command1");
    QCOMPARE(search->text(), QString("Search"));
    QVERIFY(search->isDefault());
    QCOMPARE(b->findChild<QPushButton*>("Command2")->text(), QString("Cancel"));
    b->reject();
}

// Start offsets count from 0 over the whole text, with CR and LF as one character each.
void SearchTest::findText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("start"); // -1: not found
    // "x = 1" takes offsets 0 to 4 and its CR LF 5 and 6, so PRINT starts at 7.
    QTest::newRow("any case finds PRINT") << QByteArray("x = 1\r\nPRINT x\r\n") << "print" << false << 7;
    QTest::newRow("case sensitive does not") << QByteArray("x = 1\r\nPRINT x\r\n") << "print" << true << -1;
    // The lower-case word at 0 must be passed over, which leaves the match at 6.
    QTest::newRow("case sensitive exact") << QByteArray("print PRINT\r\n") << "PRINT" << true << 6;
    QTest::newRow("upper search text, any case") << QByteArray("a print\r\n") << "PRINT" << false << 2;
    QTest::newRow("at the very start") << QByteArray("PRINT\r\n") << "PRINT" << true << 0;
    // END covers offsets 5 to 7 and 7 is the last character, so a scan that stops one position
    // early would miss it.
    QTest::newRow("ends at the last character") << QByteArray("a\r\nb END") << "END" << true << 5;
    // Three line ends come before Z: a is 0, b is 5 and Z is 8. Counting a line end as one
    // character would give 5.
    QTest::newRow("offsets count CR LF") << QByteArray("a\r\n\r\nb\r\nZ") << "z" << false << 8;
    // Ignoring case has to cover accented Latin-1 letters too, not just A to Z.
    QTest::newRow("8-bit letters, any case") << QByteArray("x \xe9t\xe9\r\n") << QString::fromLatin1("\xc9T\xc9") << false << 2;
    QTest::newRow("longer than the text") << QByteArray("ab") << "abc" << false << -1;
}

void SearchTest::findText() {
    QFETCH(QByteArray, text);
    QFETCH(QString, what);
    QFETCH(bool, caseSensitive);
    QFETCH(int, start);
    CodeEdit* t = openText(text);
    QVERIFY(t);
    QVERIFY(f.trigger("search"));
    search(what, caseSensitive);
    // A miss gives exactly one message and leaves nothing selected in the text.
    if (start < 0) {
        const auto messages = f.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].icon, DialogService::Icon::Exclamation);
        QCOMPARE(messages[0].title, QString("Not found !!"));
        QCOMPARE(messages[0].text, QString("String couldn't be found"));
        QCOMPARE(t->crlfSelectionLength(), 0);
    } else {
        QVERIFY(f.dialogs.messages().isEmpty());
        QCOMPARE(t->crlfSelectionStart(), start);
        QCOMPARE(t->crlfSelectionLength(), int(what.size()));
        // The selection holds the document's own spelling, PRINT for a search of "print", so both
        // sides are raised to upper case before comparing.
        QCOMPARE(t->crlfSelectedText().toUpper(), what.toUpper());
    }
    // Holds after a miss as well: the search is remembered and can be repeated, whether or not it
    // found something.
    QVERIFY(f.entry("searchagain")->isEnabled());
    QCOMPARE(f.frame->documents().lastSearchText, what);
    QCOMPARE(f.frame->documents().lastSearchCase, caseSensitive ? 1 : 0);
    box()->reject();
}

// Every line is 9 characters with its CR LF, so the matches start at 0, 9 and 18. A scan starts
// behind the match that is selected; otherwise it would find the same one again.
void SearchTest::searchAgainMovesOn() {
    CodeEdit* t = openText("PRINT a\r\nPRINT b\r\nprint c\r\n");
    QVERIFY(f.trigger("search"));
    search("print", false);
    QCOMPARE(t->crlfSelectionStart(), 0);
    box()->reject();
    QVERIFY(f.trigger("searchagain"));
    QCOMPARE(t->crlfSelectionStart(), 9);
    QVERIFY(f.trigger("searchagain"));
    QCOMPARE(t->crlfSelectionStart(), 18);
    QCOMPARE(t->crlfSelectionLength(), 5);
    QVERIFY(f.dialogs.messages().isEmpty());
    // Nothing follows the match at 18. The scan does not wrap round to 0 but reports the miss.
    QVERIFY(f.trigger("searchagain"));
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, QString("String couldn't be found"));
    // Pressing Search again in the window moves on as well.
    t->setCrlfSelection(0, 0);
    QVERIFY(f.trigger("search"));
    search("PRINT", true);
    // With an empty selection at 0 the match at 0 itself counts. With that match selected, the
    // second press goes on to 9.
    QCOMPARE(t->crlfSelectionStart(), 0);
    search("PRINT", true);
    QCOMPARE(t->crlfSelectionStart(), 9);
    box()->reject();
}

// Ignoring case, a scan from the start would stop at PRINT, offset 0. Landing on 9 both times
// shows that search again keeps the case switch of the last search.
void SearchTest::searchAgainUsesCaseOfLastSearch() {
    CodeEdit* t = openText("PRINT a\r\nprint b\r\n");
    QVERIFY(f.trigger("search"));
    search("print", true);
    QCOMPARE(t->crlfSelectionStart(), 9);
    box()->reject();
    t->setCrlfSelection(0, 0);
    QVERIFY(f.trigger("searchagain"));
    QCOMPARE(t->crlfSelectionStart(), 9);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// The window is dismissed first because the frame, and with it the F3 entry, is disabled while the
// window is up. Focus arrives through the event loop, hence the wait before the key is sent.
void SearchTest::searchAgainByKey() {
    CodeEdit* t = openText("PRINT 1\r\nPRINT 2\r\n");
    QVERIFY(f.trigger("search"));
    search("PRINT", true);
    box()->reject();
    t->setFocus();
    QTRY_VERIFY(t->hasFocus());
    QTest::keyClick(t, Qt::Key_F3);
    QCOMPARE(t->crlfSelectionStart(), 9);
}

// Unlike a search that misses, an empty one is not remembered: search again stays disabled and no
// message appears.
void SearchTest::emptyTextDoesNothing() {
    QVERIFY(openText("PRINT\r\n"));
    QVERIFY(f.trigger("search"));
    search("", false);
    QVERIFY(!f.entry("searchagain")->isEnabled());
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(f.activeText()->crlfSelectionLength(), 0);
    box()->reject();
}

void SearchTest::firstShowingTakesSelectionAndHoldsFrame() {
    CodeEdit* t = openText("SUB Init\r\nPRINT\r\n");
    // The arguments are start and length: four characters from offset 4 are "Init".
    t->setCrlfSelection(4, 4);
    QVERIFY(f.trigger("search"));
    QCOMPARE(box()->searchText()->text(), QString("Init"));
    QVERIFY(!f.frame->isEnabled());
    // The window has to stay usable although the frame it belongs to is disabled.
    QVERIFY(box()->isEnabled());
    // While the frame is held its commands do not run.
    QVERIFY(!f.frame->isEnabled());
    box()->reject();
    QVERIFY(f.frame->isEnabled());
}

void SearchTest::cancelHidesAndKeepsState_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close box") << "close box";
}

void SearchTest::cancelHidesAndKeepsState() {
    // Every way out hides the one window; every opening is the same: it
    // holds the frame, keeps the text and the case switch, and takes a
    // selection made meanwhile.
    QFETCH(QString, way);
    CodeEdit* t = openText("one two\r\n");
    QVERIFY(f.trigger("search"));
    SearchBox* first = box();
    // The trigger at the end of a pass makes the opening that the next pass checks; the one after
    // the third pass is dismissed below the loop.
    for (int opening = 1; opening <= 3; ++opening) {
        QVERIFY(box() == first);
        QVERIFY(box()->isVisible());
        QVERIFY(!f.frame->isEnabled());
        if (opening == 1) {
            box()->searchText()->setText("two");
            box()->caseSensitive()->setChecked(true);
        } else if (opening == 2) {
            // Nothing was selected meanwhile, so the text typed before the window was dismissed is
            // still there, though it was never searched for.
            QCOMPARE(box()->searchText()->text(), QString("two"));
        } else {
            // The selection made while the window was hidden, offsets 0 to 2, replaces the kept
            // "two".
            QCOMPARE(box()->searchText()->text(), QString("one"));
        }
        // Set in the first pass alone, so passes two and three show that the switch survives
        // hiding.
        QVERIFY(box()->caseSensitive()->isChecked());
        if (way == "Cancel")
            QTest::mouseClick(box()->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        else if (way == "Escape")
            QTest::keyClick(box()->searchText(), Qt::Key_Escape);
        else
            QVERIFY(box()->close());
        QVERIFY(box() == first);
        QVERIFY(box()->isHidden());
        QVERIFY(f.frame->isEnabled());
        if (opening == 2)
            t->setCrlfSelection(0, 3);
        QVERIFY(f.trigger("search"));
    }
    box()->reject();
}

void SearchTest::returnAlwaysSearches() {
    // Return searches wherever the focus stands, also after Tab reached
    // Cancel and came back, and with Cancel itself focused.
    CodeEdit* t = openText("PRINT a\r\nPRINT b\r\nPRINT c\r\n");
    t->setCrlfSelection(0, 0);
    QVERIFY(f.trigger("search"));
    QLineEdit* text = box()->searchText();
    auto* cancel = box()->findChild<QPushButton*>("Command2");
    text->setText("PRINT");
    // In a Qt dialog a focused push button normally takes Return for itself, which here would
    // dismiss the window instead of searching.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    QVERIFY(box()->isVisible());
    QCOMPARE(t->crlfSelectedText(), QString("PRINT"));
    const int first = t->crlfSelectionStart();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(box()->isVisible());
    // Three lines give each of the three key presses a match ahead: 0, then 9, then 18.
    QVERIFY(t->crlfSelectionStart() > first);
    // The keypad's Enter has a key code of its own, so it is tried besides Return.
    QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(box()->isVisible());
    QCOMPARE(t->crlfSelectedText(), QString("PRINT"));
    box()->reject();
}

void SearchTest::searchWithoutDocument_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("search") << "search";
    QTest::newRow("search again") << "searchagain";
}

void SearchTest::searchWithoutDocument() {
    QFETCH(QString, command);
    f.entry(command)->setEnabled(true); // search again once enabled stays so
    QVERIFY(f.trigger(command));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, DialogService::Icon::Exclamation);
    QCOMPARE(messages[0].title, QString("Error"));
    QCOMPARE(messages[0].text, QString("You must have a window already open"));
    // The command stops before the window is even made, so the frame is not held either.
    QVERIFY(!box());
    QVERIFY(f.frame->isEnabled());
}

// The menu entry answers with a message when no document is open; the button is disabled instead,
// and press reports false.
void SearchTest::toolbarSearchNeedsDocument() {
    QVERIFY(!f.button("Search")->isEnabled());
    QVERIFY(!f.press("Search"));
    QVERIFY(!box());
    QVERIFY(openText("x\r\n"));
    QVERIFY(f.press("Search"));
    QVERIFY(box() && box()->isVisible());
    box()->reject();
}

// The class is declared in a .cpp file, so the moc output has to be included here for its Q_OBJECT
// code to be compiled.
QTEST_MAIN(SearchTest)
#include "tst_search.moc"
