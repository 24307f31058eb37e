// The editor's own comforts beside the named commands: the Window menu,
// the unsaved marker, the caret's place in the status bar, recent files,
// replace, a file opened twice, a file changed by another program, and
// "No to All" when leaving.
#include "fixture.h"

#include "Build/appdir.h"
#include "Help/languagehelp.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/mainframe.h"
#include "Main/recentfiles.h"
#include "Main/statusline.h"
#include "Main/windowmenu.h"
#include "Project/project.h"
#include "ReplaceBox/replacebox.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTreeWidgetItem>

using Answer = DialogService::Answer;
using Buttons = DialogService::Buttons;

class ComfortsTest : public QObject {
    Q_OBJECT
    Fixture f;

    // Writes the file and opens it by the open command, as a user would. The name must be queued
    // before the command asks for it.
    Editor* open(const QString& name, const QByteArray& bytes) {
        f.dialogs.fileName(f.writeFile(name, bytes));
        f.trigger("open");
        return f.active();
    }
    // The list is updated by hand, as the test does not open the menu. Checkable entries are taken
    // for the windows, which keeps the menu's commands out, and "* " marks the active one.
    QStringList windowList() {
        f.frame->windowMenu().updateList();
        QStringList items;
        for (QAction* a : f.frame->windowMenu().menu()->actions())
            if (a->isCheckable())
                items << (a->isChecked() ? "* " : "") + a->text();
        return items;
    }
    // The blank after the number belongs to the match: without it "&1" would also fit "&10". It
    // reads the menu as it stands, so windowList has to be called first to fill it.
    QAction* windowListEntry(int n) {
        for (QAction* a : f.frame->windowMenu().menu()->actions())
            if (a->isCheckable() && a->text().startsWith(QStringLiteral("&%1 ").arg(n)))
                return a;
        return nullptr;
    }
    void clickReplace(const char* button) {
        QTest::mouseClick(f.frame->replaceBox()->findChild<QPushButton*>(button), Qt::LeftButton);
    }

private slots:
    void init() { f.start(); }
    // The check comes last, since a failing QVERIFY2 returns at once and would skip the reset of
    // the override.
    void cleanup() {
        const QStringList problems = f.finish();
        AppDir::setOverride(QString());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void windowMenu();
    void unsavedMarker();
    void cascadeKeepsTitlesReadable();
    void windowsStayInsideASmallerArea();
    void languageHelpAtTheKeyword_data();
    void languageHelpAtTheKeyword();
    void wordUnderTheCaret_data();
    void wordUnderTheCaret();
    void unsavedMarkerFollowsUndo();
    void ctrlSOnAnUnnamedDocumentAsksForAName();
    void caretPlaceInTheStatusBar();
    void recentFiles();
    void replace();
    void fileOpenAlreadyIsBroughtUp();
    void fileChangedByAnotherProgram_data();
    void fileChangedByAnotherProgram();
    void ownSaveIsNoChangeAndRemovalIsTold();
    void noToAllWhenLeaving();
};

void ComfortsTest::windowMenu() {
    Editor* a = open("a.bas", "A\r\n");
    Editor* b = open("b.bas", "B\r\n");
    Editor* c = open("c.bas", "C\r\n");
    QCOMPARE(windowList(), (QStringList{"&1 " + a->caption(), "&2 " + b->caption(),
                                        "* &3 " + c->caption()}));
    windowListEntry(1)->trigger();
    QCOMPARE(f.active(), a);
    QVERIFY(f.trigger("nextwindow"));
    QCOMPARE(f.active(), b);
    QVERIFY(f.trigger("prevwindow"));
    QCOMPARE(f.active(), a);
    QVERIFY(f.trigger("tile"));
    // Every pair is compared. A window always intersects itself, hence the exception for x == y.
    for (Editor* x : {a, b, c})
        for (Editor* y : {a, b, c})
            QVERIFY(x == y || !x->geometry().intersects(y->geometry()));
    QVERIFY(f.trigger("cascade"));
    // Cascaded windows overlap, but each has a corner of its own.
    QVERIFY(a->geometry().intersects(b->geometry()));
    QVERIFY(a->pos() != b->pos() && b->pos() != c->pos());
    // A window that closed leaves the list.
    QVERIFY(b->closeByProgram());
    // windowList updates the entries again, so the closed window is looked for in a new list.
    QCOMPARE(windowList().size(), 2);
}

// The title bar marks unsaved changes; the caption, by which the file is
// known everywhere, stays the path.
void ComfortsTest::unsavedMarkerFollowsUndo() {
    // Undo back to the text last read or saved clears the mark and the
    // unsaved flag, redo sets them again.
    Editor* e = open("u.bas", "A\r\n");
    Documents& docs = f.frame->documents();
    CodeEdit* t = e->text();
    f.typeText("x");
    QVERIFY(e->isWindowModified());
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t->crlfText(), QString("A\r\n"));
    QVERIFY(!e->isWindowModified());
    QVERIFY(!docs.isModified(e->slot()));
    QTest::keyClick(t, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(e->isWindowModified());
    QVERIFY(docs.isModified(e->slot()));
    // Saved with the x: undoing the x is a change again, undoing back to
    // the saved text is not.
    QVERIFY(f.trigger("save"));
    QVERIFY(!e->isWindowModified());
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(e->isWindowModified());
    QTest::keyClick(t, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!e->isWindowModified());
    QVERIFY(!docs.isModified(e->slot()));
    // A document marked unsaved for another reason stays so through undo:
    // a new one, never saved.
    QVERIFY(f.trigger("new"));
    Editor* n = f.active();
    f.typeText("y");
    QTest::keyClick(n->text(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(n->isWindowModified());
    QVERIFY(docs.isModified(n->slot()));
}

void ComfortsTest::ctrlSOnAnUnnamedDocumentAsksForAName() {
    // "Save" is greyed for an unnamed document, but Ctrl+S is not lost: it
    // asks for a name and saves there.
    QVERIFY(f.trigger("new"));
    Editor* e = f.active();
    QVERIFY(!f.entry("save")->isEnabled());
    const QString path = f.path("named.bas");
    f.dialogs.fileName(path);
    e->text()->setFocus();
    QTest::keyClick(e->text(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls().first().kind, QString("save"));
    QCOMPARE(e->caption(), path);
    QCOMPARE(Fixture::readBytes(path), QByteArray("' Orvik Studio v1.00\r\n"));
    // Named now: Ctrl+S saves without asking.
    QVERIFY(f.entry("save")->isEnabled());
    f.typeText("z");
    QTest::keyClick(e->text(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialogs.calls().size(), 1);
    QVERIFY(Fixture::readBytes(path).contains('z'));
}

void ComfortsTest::cascadeKeepsTitlesReadable() {
    // Twelve windows cascaded: each keeps two thirds of the area in width
    // and height and lies inside it; they step one title bar apart; the
    // active window stays active and in front.
    for (int i = 0; i < 12; ++i)
        QVERIFY(f.trigger("new"));
    Editor* active = f.active();
    QVERIFY(f.trigger("cascade"));
    QMdiArea* area = f.frame->mdiArea();
    const QRect inside(QPoint(0, 0), area->viewport()->size());
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    int shown = 0;
    QList<QPoint> places;
    for (QMdiSubWindow* w : windows) {
        if (w->isHidden())
            continue;
        ++shown;
        QVERIFY2(inside.contains(w->geometry()), qPrintable(QString("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
        QCOMPARE(w->width(), inside.width() * 2 / 3);
        QCOMPARE(w->height(), inside.height() * 2 / 3);
        places << w->pos();
    }
    QCOMPARE(shown, 12);
    QCOMPARE(places[0], QPoint(0, 0));
    QVERIFY(places[1].x() > 0 && places[1].x() == places[1].y());
    QCOMPARE(f.active(), active);
    for (int i = 0; i < 12; ++i)
        f.dialogs.answer(DialogService::Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

void ComfortsTest::windowsStayInsideASmallerArea() {
    // A document window reaching the right edge of the area moves back
    // inside it when the Watch window docks beside the area (or the frame
    // gets narrower): its title buttons stay in sight.
    Editor* e = open("w.bas", "PRINT 1\r\n");
    QMdiArea* area = f.frame->mdiArea();
    e->showNormal();
    const QSize before = area->viewport()->size();
    e->setGeometry(before.width() - 300, 10, 300, 200);
    f.trigger("watchwindow");
    f.frame->resize(f.frame->width() - 150, f.frame->height());
    QTRY_VERIFY(area->viewport()->width() < before.width());
    const QRect inside(QPoint(0, 0), area->viewport()->size());
    QTRY_VERIFY2(inside.contains(e->geometry()),
                 qPrintable(QString("%1,%2 %3x%4 in %5x%6").arg(e->x()).arg(e->y()).arg(e->width())
                                .arg(e->height()).arg(inside.width()).arg(inside.height())));
    QCOMPARE(e->width(), 300);
}

void ComfortsTest::languageHelpAtTheKeyword_data() {
    // The line of the document, where the caret stands, and the text of the
    // reference's block where the help opens ("" for its start).
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("entry");
    QTest::newRow("a statement of a table") << "  locate 3, 4" << 4 << "LOCATE row, column";
    QTest::newRow("a section's heading") << "DIM t(5)" << 1 << "4.4 DIM";
    QTest::newRow("caret just after the word") << "FOR i = 1 TO 3" << 3 << "7.5 FOR ... NEXT";
    QTest::newRow("a string function") << "a$ = UCASE$(b$)" << 7 << "UCASE$(s$)";
    QTest::newRow("not a keyword") << "zzqq = 1" << 2 << "";
    QTest::newRow("no word") << "   " << 1 << "";
}

void ComfortsTest::languageHelpAtTheKeyword() {
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, entry);
    Editor* e = open("h.bas", (line + "\r\n").toLatin1());
    QTextCursor c = e->text()->textCursor();
    c.setPosition(column);
    e->text()->setTextCursor(c);
    e->text()->setFocus();
    QTest::keyClick(e->text(), Qt::Key_F1);
    LanguageHelp* help = f.frame->languageHelp();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QString("Orvik Language Reference"));
    QVERIFY2(help->loadedFrom().endsWith("docs/language.md"), qPrintable(help->loadedFrom()));
    QVERIFY(help->browser()->toPlainText().startsWith("The Orvik language"));
    const QTextCursor at = help->browser()->textCursor();
    if (entry.isEmpty()) {
        QCOMPARE(at.position(), 0);
        return;
    }
    QVERIFY2(at.block().text().startsWith(entry), qPrintable(at.block().text()));
    QCOMPARE(at.selectedText(), LanguageHelp::wordAt(line, column).toUpper());
}

void ComfortsTest::wordUnderTheCaret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("word");
    QTest::newRow("inside") << "PRINT x" << 2 << "PRINT";
    QTest::newRow("at the start") << "PRINT x" << 0 << "PRINT";
    QTest::newRow("just after") << "PRINT x" << 5 << "PRINT";
    QTest::newRow("string suffix") << "k$ = INKEY$" << 7 << "INKEY$";
    QTest::newRow("integer suffix") << "n% = 1" << 0 << "n%";
    QTest::newRow("between blanks") << "A  B" << 2 << "";
    QTest::newRow("beyond the end") << "CLS" << 9 << "CLS";
}

void ComfortsTest::wordUnderTheCaret() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, word);
    QCOMPARE(LanguageHelp::wordAt(text, position), word);
}

// The title bar marks unsaved changes; the caption, by which the file is
// known everywhere, stays the path.
void ComfortsTest::unsavedMarker() {
    Editor* e = open("m.bas", "A\r\n");
    const QString path = f.path("m.bas");
    QVERIFY(!e->isWindowModified());
    f.typeText("x");
    QVERIFY(e->isWindowModified());
    // Compared in full, so a mark added to the caption itself would fail here. Other code finds
    // editors by this text.
    QCOMPARE(e->caption(), path);
    QVERIFY(f.trigger("save"));
    QVERIFY(!e->isWindowModified());
    QCOMPARE(e->caption(), path);
    // A new document counts as unsaved from the start.
    QVERIFY(f.trigger("new"));
    QVERIFY(f.active()->isWindowModified());
    QCOMPARE(f.active()->caption(), QString("Untitled (1)"));
}

void ComfortsTest::caretPlaceInTheStatusBar() {
    Editor* first = open("c.bas", "ab\r\ncdef\r\n");
    f.activeText()->setCrlfSelection(7, 0); // before the "f"
    QCOMPARE(f.frame->statusLine().caretText(), QString("Ln 2, Col 4"));
    open("d.bas", "x\r\n");
    QCOMPARE(f.frame->statusLine().caretText(), QString("Ln 1, Col 1"));
    // No caret moves here: the place must be shown anew because another document became active.
    f.frame->documents().showDocument(first->slot());
    QCOMPARE(f.frame->statusLine().caretText(), QString("Ln 2, Col 4"));
}

// Files opened or saved under a new name, the newest first, kept from one
// start to the next; one that is gone is told about and leaves the list.
void ComfortsTest::recentFiles() {
    QTemporaryDir appDir;
    // The frame from init is ended first, so that the next one starts with the override in place
    // and keeps its list in appDir, which outlives both frames of this test.
    f.finish();
    AppDir::setOverride(appDir.path());
    f.start();
    const QString a = open("a.bas", "A\r\n")->caption();
    const QString b = open("b.bas", "B\r\n")->caption();
    QCOMPARE(f.frame->recentFiles().paths(), (QStringList{b, a}));
    QMenu* menu = f.frame->commands().menu("recentmenu");
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), "&1 " + b);
    QVERIFY(f.frame->documents().closeAllDocuments());
    // Entry 1 is a.bas, the older one. Opening it again moves it to the front and does not list it
    // twice.
    menu->actions()[1]->trigger();
    QCOMPARE(f.active()->caption(), a);
    QCOMPARE(f.frame->recentFiles().paths(), (QStringList{a, b}));

    QVERIFY(f.frame->close());
    f.finish();
    f.start();
    QCOMPARE(f.frame->recentFiles().paths(), (QStringList{a, b}));
    QVERIFY(!QFile::exists(b)); // the scratch directory went with the first frame
    // Entry 1 is now b.bas. The file of a.bas went with the same directory, yet its path stays in
    // the list below: a path is dropped when opening it fails, not when the menu is made.
    f.frame->commands().menu("recentmenu")->actions()[1]->trigger();
    QCOMPARE(f.openCount(), 0);
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY(f.dialogs.messages()[0].text.startsWith("Could not read " + b));
    QCOMPARE(f.frame->recentFiles().paths(), QStringList{a});
}

void ComfortsTest::replace() {
    open("r.bas", "a b A\r\nab\r\n");
    QVERIFY(f.trigger("replace"));
    ReplaceBox* box = f.frame->replaceBox();
    QVERIFY(box && box->isVisible());
    // A modal box would have disabled the frame.
    QVERIFY(f.frame->isEnabled()); // the frame stays usable
    box->findText()->setText("a");
    box->replacement()->setText("xy");
    // The first Replace finds, the next ones replace and find on.
    clickReplace("replace");
    // With nothing selected yet, the first click only selects the "a" at offset 0 and leaves the
    // text alone.
    QCOMPARE(f.activeText()->crlfSelectionStart(), 0);
    QCOMPARE(f.activeText()->crlfText(), QString("a b A\r\nab\r\n"));
    clickReplace("replace");
    QCOMPARE(f.activeText()->crlfText(), QString("xy b A\r\nab\r\n"));
    // The search ignores case until the box is told otherwise, so after the first "a" it finds the
    // "A".
    QCOMPARE(f.activeText()->crlfSelectedText(), QString("A"));
    clickReplace("replaceAll");
    // Replace All changes the "A" and the "a" of "ab", which makes 2. The "xy" put in earlier
    // stays as it is.
    QCOMPARE(f.activeText()->crlfText(), QString("xy b xy\r\nxyb\r\n"));
    QCOMPARE(f.frame->statusBar()->currentMessage(), QString("2 replaced"));
    // One step to undo.
    f.activeText()->undo();
    QCOMPARE(f.activeText()->crlfText(), QString("xy b A\r\nab\r\n"));
    box->caseSensitive()->setChecked(true);
    box->findText()->setText("A");
    clickReplace("replaceAll");
    // With case considered, the "a" of the second line no longer matches and only the "A" is
    // replaced.
    QCOMPARE(f.activeText()->crlfText(), QString("xy b xy\r\nab\r\n"));
    QVERIFY(f.dialogs.messages().isEmpty());
    box->findText()->setText("zz");
    clickReplace("replaceAll");
    // A search that finds nothing is told in a message box, while a count of replacements went to
    // the status bar.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QString("Not found !!"));
    f.dialogs.answer(Answer::No); // save changes? when the frame closes
    QVERIFY(f.frame->close());
}

void ComfortsTest::fileOpenAlreadyIsBroughtUp() {
    Editor* a = open("o.bas", "O\r\n");
    open("p.bas", "P\r\n");
    // The caption is the full path, so it serves as the file name for the dialog.
    f.dialogs.fileName(a->caption());
    QVERIFY(f.trigger("open"));
    QCOMPARE(f.openCount(), 2);
    QCOMPARE(f.active(), a);
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QString("Open"));
    QCOMPARE(f.dialogs.messages()[0].text, a->caption() + "\r\nis open already: its window is brought up.");
    // A project does not list the same file twice.
    QVERIFY(f.frame->documents().closeAllDocuments());
    QVERIFY(f.trigger("nproject"));
    const QString q = f.writeFile("q.bas", "Q\r\n");
    // Two answers are queued, one for each of the two calls below.
    f.dialogs.fileName(q);
    f.dialogs.fileName(q);
    f.frame->project().addFileToProject("Exist");
    f.frame->project().addFileToProject("Exist");
    QVERIFY(f.node("Bas0"));
    // Nodes are numbered from 0, so a second entry would have been Bas1.
    QVERIFY(!f.node("Bas1"));
    QCOMPARE(f.openCount(), 1);
    QCOMPARE(f.dialogs.messages().last().title, QString("Open"));
}

// Answering No keeps the text but marks the document as unsaved, because it now differs from the
// file on disk. After Yes both are the same again and the mark is gone, even if there were edits
// before.
void ComfortsTest::fileChangedByAnotherProgram_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("reload") << false << int(Answer::Yes) << "Reload it ?" << "changed\r\n" << false;
    QTest::newRow("keep") << false << int(Answer::No) << "Reload it ?" << "one\r\n" << true;
    QTest::newRow("reload over edits")
        << true << int(Answer::Yes) << "Reload it and lose the changes made here ?"
        << "changed\r\n" << false;
}

void ComfortsTest::fileChangedByAnotherProgram() {
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, text);
    QFETCH(bool, unsaved);
    Editor* e = open("w.bas", "one\r\n");
    // Typed after the last line end, which makes the document unsaved and so changes the wording
    // of the question.
    if (edited) {
        f.activeText()->moveCursor(QTextCursor::End);
        f.activeText()->insertPlainText("two");
    }
    // Queued before the file is written, because the question comes up later, while the test is
    // waiting.
    f.dialogs.answer(Answer(answer));
    f.writeFile("w.bas", "changed\r\n");
    // Runs the event loop until the change is noticed. A plain comparison would look too early.
    QTRY_COMPARE(f.dialogs.messages().size(), 1);
    const auto m = f.dialogs.messages()[0];
    QCOMPARE(m.title, e->caption());
    QCOMPARE(m.buttons, Buttons::YesNo);
    QCOMPARE(m.text, "The file has been changed by another program.\r\n" + question);
    if (!edited)
        QCOMPARE(e->text()->crlfText(), text);
    // With Yes the document counts as saved, with No as unsaved, although nobody typed anything in
    // the "keep" row.
    QCOMPARE(f.frame->documents().isModified(e->slot()), unsaved);
    // The same change is not asked about again.
    QTest::qWait(400);
    QCOMPARE(f.dialogs.messages().size(), 1);
}

void ComfortsTest::ownSaveIsNoChangeAndRemovalIsTold() {
    Editor* e = open("s.bas", "one\r\n");
    f.typeText("more");
    QVERIFY(f.trigger("save"));
    QVERIFY(f.trigger("save"));
    // Gives a late notice of the editor's own two saves time to arrive. If they were taken for
    // another program's, a message would be there.
    QTest::qWait(500);
    QVERIFY(f.dialogs.messages().isEmpty());
    // Changed by another program after the editor's save: asked again.
    f.dialogs.answer(Answer::Yes);
    f.writeFile("s.bas", "theirs\r\n");
    QTRY_COMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(e->text()->crlfText(), QString("theirs\r\n"));
    // The text in the editor stays and becomes unsaved, as no file holds it any more.
    QVERIFY(QFile::remove(e->caption()));
    QTRY_COMPARE(f.dialogs.messages().size(), 2);
    QVERIFY(f.dialogs.messages()[1].text.startsWith("The file has been deleted or moved"));
    QVERIFY(f.frame->documents().isModified(e->slot()));
    QCOMPARE(e->text()->crlfText(), QString("theirs\r\n"));
}

// Leaving with several unsaved documents, one answer closes them all; with
// one, the question is the usual one.
void ComfortsTest::noToAllWhenLeaving() {
    for (int i = 0; i < 3; ++i)
        QVERIFY(f.trigger("new"));
    // The first document is answered by itself. "No to All" at the second also covers the third,
    // so three documents lead to two questions.
    f.dialogs.answer(Answer::No);
    f.dialogs.answer(Answer::NoToAll);
    QVERIFY(f.frame->close());
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].buttons, Buttons::YesNoToAllCancel);
    QCOMPARE(messages[1].buttons, Buttons::YesNoToAllCancel);
    QCOMPARE(f.openCount(), 0);

    // A new frame, so that messages and open documents are counted from nothing again.
    f.finish();
    f.start();
    QVERIFY(f.trigger("new"));
    f.dialogs.answer(Answer::Cancel);
    // Cancel must keep the frame open, which the second close needs.
    QVERIFY(!f.frame->close());
    // With a single unsaved document there is nothing else to include, so the button for all is
    // not offered.
    QCOMPARE(f.dialogs.messages()[0].buttons, Buttons::YesNoCancel);
    f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->close());
}

QTEST_MAIN(ComfortsTest)
#include "tst_comforts.moc"
