// The subs browser: the scan for SUB and FUNCTION lines, the list it fills
// and the jump to the procedure picked.
#include "fakemake.h"
#include "fixture.h"

#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/imagelist.h"
#include "Main/mainframe.h"
#include "SubBrowser/subbrowser.h"
#include "SubBrowser/subscan.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

// Checks the subs browser at two levels: SubScan is run directly on strings for the names and
// caret positions, and the window is then driven through menu, list and buttons to see that those
// results reach the list and the editor. Positions are offsets in the CR LF text, so a line end
// counts as two characters. Entry 0 stands for the file itself and the procedures follow in the
// order of the text, which makes list row n the nth procedure.
class SubBrowserTest : public QObject {
    Q_OBJECT
    Fixture f;
    std::unique_ptr<FakeMake> appDir; // keeps the settings file out of the build tree

    Editor* openDocument(const QString& name, const QByteArray& bytes);
    SubBrowser* browser() const { return f.frame->subBrowser(); }
    QStringList listed() const;
    void click(const char* name);

private slots:
    void init();
    void cleanup();

    void scanSubs_data();
    void scanSubs();
    void findSubPosition();
    void browserListsTheProcedures();
    void gotoSubPutsCaretAfterKeyword();
    void doubleClickGoesToo();
    void nothingSelectedDoesNothing();
    void unnamedDocument();
    void openingTwiceRebuildsTheList();
    void moreThanAHundredProcedures();
    void okHides();
};

void SubBrowserTest::init() {
    // Must exist before the frame starts, because the frame finds its settings through this
    // directory.
    appDir = std::make_unique<FakeMake>();
    f.start();
}

void SubBrowserTest::cleanup() {
    // The frame is finished while the directory still exists, and the result is checked last:
    // QVERIFY2 returns on failure and would skip the reset if it stood earlier.
    const QStringList problems = f.finish();
    appDir.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Gives the active editor after the open command, so callers check the result for null. QVERIFY
// cannot be used here, as it returns without a value and this function has one.
Editor* SubBrowserTest::openDocument(const QString& name, const QByteArray& bytes) {
    f.dialogs.fileName(f.writeFile(name, bytes));
    f.trigger(QStringLiteral("open"));
    return f.active();
}

QStringList SubBrowserTest::listed() const {
    QStringList names;
    for (int i = 0; i < browser()->list()->count(); ++i)
        names << browser()->list()->item(i)->text();
    return names;
}

void SubBrowserTest::click(const char* name) {
    // A missing button fails the test but returns from this helper alone; the calling test goes on
    // to its next line.
    auto* b = browser()->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void SubBrowserTest::scanSubs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("positions");
    // A position lies right after the keyword. "' x" and CR LF take 5 characters, so SUB ends at 5
    // + 3 = 8; the SUB line is 10 long, so FUNCTION starts at 15 and ends at 23. The name Add
    // stops at the parenthesis.
    QTest::newRow("comment, SUB and FUNCTION")
        << "' x\r\nSUB Init\r\nFUNCTION Add(a, b)\r\n" << "/src/GAME.BAS"
        << QStringList{"GAME.BAS", "Init", "Add"} << QList<int>{1, 8, 23};
    QTest::newRow("file name in upper case")
        << "' x\r\n" << "/src/game.bas" << QStringList{"GAME.BAS"} << QList<int>{1};
    QTest::newRow("unnamed document")
        << "' x\r\nSUB A\r\n" << "Untitled (3)" << QStringList{"UNTITLED (3)", "A"}
        << QList<int>{1, 8};
    // The scan starts behind the first line end. The second line begins at 11, and 11 + 3 gives
    // 14.
    QTest::newRow("first line is not examined")
        << "SUB First\r\nSUB Second\r\n" << "/a.bas" << QStringList{"A.BAS", "Second"}
        << QList<int>{1, 14};
    // No blank is required after the keyword: whatever follows SUB at the start of a line is taken
    // as the name, up to the next blank.
    QTest::newRow("SUBTOTAL gives TOTAL")
        << "'\r\nSUBTOTAL = 1\r\n" << "/a.bas" << QStringList{"A.BAS", "TOTAL"}
        << QList<int>{1, 6};
    QTest::newRow("any case, names keep theirs")
        << "'\r\nsub lower\r\nFunction MiXed\r\n" << "/a.bas"
        << QStringList{"A.BAS", "lower", "MiXed"} << QList<int>{1, 6, 22};
    // A keyword counts at the very start of a line, so an indented SUB, END SUB and a SUB inside a
    // comment add nothing.
    QTest::newRow("only the first column")
        << "'\r\n  SUB Indented\r\nEND SUB\r\nx = 1 ' SUB no\r\n" << "/a.bas"
        << QStringList{"A.BAS"} << QList<int>{1};
    QTest::newRow("last line without a line end")
        << "'\r\nSUB Last" << "/a.bas" << QStringList{"A.BAS", "Last"} << QList<int>{1, 6};
    QTest::newRow("blanks before the name, tab after it")
        << "'\r\nSUB    Spaced\tx\r\n" << "/a.bas" << QStringList{"A.BAS", "Spaced"}
        << QList<int>{1, 6};
    QTest::newRow("name ended by a blank")
        << "'\r\nSUB Name rest\r\n" << "/a.bas" << QStringList{"A.BAS", "Name"}
        << QList<int>{1, 6};
    QTest::newRow("consecutive procedure lines")
        << "'\r\nSUB A\r\nSUB B\r\nFUNCTION C\r\n" << "/a.bas"
        << QStringList{"A.BAS", "A", "B", "C"} << QList<int>{1, 6, 13, 25};
    // An empty name is still an entry and counts as found, so names and positions stay the same
    // length even here.
    QTest::newRow("keyword alone at the end")
        << "'\r\nSUB" << "/a.bas" << QStringList{"A.BAS", ""} << QList<int>{1, 6};
    QTest::newRow("empty text") << "" << "/a.bas" << QStringList{"A.BAS"} << QList<int>{1};
}

void SubBrowserTest::scanSubs() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, positions);
    SubScan scan;
    scan.scanSubs(text, caption);
    // The file entry is in both lists but not in the count, hence one less than the names.
    QCOMPARE(scan.subsFound, names.size() - 1);
    QCOMPARE(QStringList(scan.subNames), names);
    QCOMPARE(scan.subPositions, positions);
}

void SubBrowserTest::findSubPosition() {
    SubScan scan;
    scan.scanSubs("'\r\nSUB Twice\r\nSUB Twice\r\nSUB Other\r\n", "/a.bas");
    // The lookup goes by name, not by row, and includes the file entry, whose position is 1. With
    // two procedures of one name the second, at 17, cannot be reached this way; a name that is not
    // found gives -1.
    QCOMPARE(scan.findSubPosition("A.BAS"), 1);
    QCOMPARE(scan.findSubPosition("Twice"), 6);  // the first of the two
    QCOMPARE(scan.findSubPosition("Other"), 28);
    QCOMPARE(scan.findSubPosition("twice"), -1); // names match exactly
}

void SubBrowserTest::browserListsTheProcedures() {
    QVERIFY(openDocument("GAME.BAS", "' x\r\nSUB Init\r\nFUNCTION Add(a, b)\r\n"));
    QVERIFY(f.trigger("sbrowser"));
    SubBrowser* b = browser();
    QVERIFY(b && b->isVisible());
    QCOMPARE(b->objectName(), QString("SubBrowser"));
    QCOMPARE(b->windowTitle(), QString("Subs Browser"));
    QCOMPARE(b->findChild<QLabel*>("Label1")->text(),
             QString("Choose a Sub or Function in the list"));
    QCOMPARE(b->list()->objectName(), QString("ListView1"));
    QCOMPARE(b->findChild<QPushButton*>("Command1")->text(), QString("Goto sub..."));
    QVERIFY(b->findChild<QPushButton*>("Command1")->isDefault());
    QCOMPARE(b->findChild<QPushButton*>("Command2")->text(), QString("Ok"));
    // The extra parentheses keep the commas of the list from being read as separate macro
    // arguments.
    QCOMPARE(listed(), (QStringList{"GAME.BAS", "Init", "Add"}));
    // The file entry is both current and selected on opening, so Goto works at once without a
    // click in the list.
    QCOMPARE(b->list()->currentRow(), 0);
    QVERIFY(b->list()->item(0)->isSelected());
    // The file entry has image 4 of the frame's list, procedures image 6.
    const ImageList& images = f.frame->images();
    const QSize size(16, 16);
    // Icons have no comparison of their own, so both are drawn at the same size and the images are
    // compared. The last of these checks shows that images 4 and 6 differ, without which the
    // others would prove little.
    QCOMPARE(b->list()->item(0)->icon().pixmap(size).toImage(), images.icon(4).pixmap(size).toImage());
    QCOMPARE(b->list()->item(1)->icon().pixmap(size).toImage(), images.icon(6).pixmap(size).toImage());
    QCOMPARE(b->list()->item(2)->icon().pixmap(size).toImage(), images.icon(6).pixmap(size).toImage());
    QVERIFY(images.icon(4).pixmap(size).toImage() != images.icon(6).pixmap(size).toImage());
    // The browser is not modal.
    QVERIFY(f.frame->isEnabled());
}

void SubBrowserTest::gotoSubPutsCaretAfterKeyword() {
    Editor* e = openDocument("GAME.BAS", "' x\r\nSUB Init\r\nFUNCTION Add(a, b)\r\n");
    QVERIFY(e);
    QVERIFY(f.trigger("sbrowser"));
    browser()->list()->setCurrentRow(1);
    click("Command1");
    // Going to a procedure hides the browser and hands the focus to the text, so typing continues
    // at the new caret with nothing selected.
    QVERIFY(!browser()->isVisible());
    QCOMPARE(e->text()->crlfSelectionStart(), 8); // right after "SUB"
    QCOMPARE(e->text()->crlfSelectionLength(), 0);
    QCOMPARE(QApplication::focusWidget(), e->text());
    // The file entry puts the caret after the first character.
    QVERIFY(f.trigger("sbrowser"));
    browser()->list()->setCurrentRow(0);
    click("Command1");
    QCOMPARE(e->text()->crlfSelectionStart(), 1);
}

void SubBrowserTest::doubleClickGoesToo() {
    Editor* e = openDocument("GAME.BAS", "' x\r\nSUB Init\r\nFUNCTION Add(a, b)\r\n");
    QVERIFY(e);
    QVERIFY(f.trigger("sbrowser"));
    QListWidget* list = browser()->list();
    // The item's rectangle is in viewport coordinates, so the clicks must go to the viewport and
    // not to the list widget. The single click comes first, as it does for a user, so row 2 is the
    // pressed item when the double click arrives.
    const QRect at = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QVERIFY(!browser()->isVisible());
    QCOMPARE(e->text()->crlfSelectionStart(), 23); // right after "FUNCTION"
}

void SubBrowserTest::nothingSelectedDoesNothing() {
    Editor* e = openDocument("GAME.BAS", "' x\r\nSUB Init\r\n");
    QVERIFY(e);
    // A selection that no entry would produce: the entries lead to 1 and 8 with length 0, so any
    // jump would show.
    e->text()->setCrlfSelection(2, 1);
    QVERIFY(f.trigger("sbrowser"));
    // Clearing the selection leaves row 0 the current row. Goto therefore has to look at what is
    // selected, not at the current row, or it would move the caret to 1.
    browser()->list()->clearSelection();
    click("Command1");
    QVERIFY(browser()->isVisible());
    QCOMPARE(e->text()->crlfSelectionStart(), 2);
    QCOMPARE(e->text()->crlfSelectionLength(), 1);
}

void SubBrowserTest::unnamedDocument() {
    f.trigger("new");
    f.trigger("new");
    f.trigger("new");
    QVERIFY(f.active());
    QVERIFY(f.trigger("sbrowser"));
    // The third new document is "Untitled (3)"; the file entry is its caption in upper case, as
    // there is no path to cut off. The heading comment of a new document adds no procedure.
    QCOMPARE(listed(), QStringList{"UNTITLED (3)"});
}

void SubBrowserTest::openingTwiceRebuildsTheList() {
    Editor* e = openDocument("PLAIN.BAS", "' nothing here\r\nPRINT 1\r\n");
    QVERIFY(e);
    QVERIFY(f.trigger("sbrowser"));
    // Opened again while still visible: the list must be emptied before it is filled, or the file
    // entry would be there twice.
    QVERIFY(f.trigger("sbrowser"));
    QCOMPARE(listed(), QStringList{"PLAIN.BAS"});
    // Each opening scans the text as it stands.
    e->text()->setCrlfText("'\r\nSUB Fresh\r\n");
    QVERIFY(f.trigger("sbrowser"));
    QCOMPARE(listed(), (QStringList{"PLAIN.BAS", "Fresh"}));
}

void SubBrowserTest::moreThanAHundredProcedures() {
    QByteArray text = "' many\r\n";
    for (int n = 1; n <= 150; ++n)
        text += "SUB P" + QByteArray::number(n) + "\r\nEND SUB\r\n";
    Editor* e = openDocument("MANY.BAS", text);
    QVERIFY(e);
    QVERIFY(f.trigger("sbrowser"));
    const QStringList names = listed();
    QCOMPARE(names.size(), 151);
    // The file entry is row 0, so Pn stands in row n, and row 101 shows that the list does not
    // stop at a hundred.
    QCOMPARE(names[101], QString("P101"));
    QCOMPARE(names.last(), QString("P150"));
    browser()->list()->setCurrentRow(150);
    click("Command1");
    // "' many" and 149 procedures of "SUB Pn" and "END SUB" lines before it.
    int start = 8;
    // The 2 is the line end after the name and the 9 is "END SUB" with its own. Over 149
    // procedures the numbers take 9 + 180 + 150 = 339 digits, so the line of P150 starts at 8 +
    // 149 * 16 + 339 = 2731 and the caret goes to 2734.
    for (int n = 1; n < 150; ++n)
        start += QByteArray("SUB P").size() + QByteArray::number(n).size() + 2 + 9;
    QCOMPARE(e->text()->crlfSelectionStart(), start + 3);
}

void SubBrowserTest::okHides() {
    QVERIFY(openDocument("GAME.BAS", "'\r\nSUB A\r\n"));
    QVERIFY(f.trigger("sbrowser"));
    click("Command2");
    QVERIFY(!browser()->isVisible());
    // Shown again, it is the same window.
    SubBrowser* first = browser();
    QVERIFY(f.trigger("sbrowser"));
    // Ok hides the window without deleting it, so a pointer to it stays valid from one showing to
    // the next.
    QCOMPARE(browser(), first);
    QVERIFY(browser()->isVisible());
}

QTEST_MAIN(SubBrowserTest)
#include "tst_subbrowser.moc"
