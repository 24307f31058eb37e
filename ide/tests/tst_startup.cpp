// The frame after start-up: its menus, toolbar, tree, caption and the
// state of every command; the save rule; the layout rule; shut-down.
#include "fixture.h"

#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/mainframe.h"
#include "Main/projecttree.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// Every test starts from a frame with no document and no project. Tests that close or leave
// documents queue their answers in f.dialogs beforehand, one for each question they expect.
class StartupTest : public QObject {
    Q_OBJECT
    Fixture f;

private slots:
    void init() { f.start(); }
    void cleanup() {
        const QStringList problems = f.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void commandStateAtStart_data();
    void commandStateAtStart();
    void buttonStateAtStart_data();
    void buttonStateAtStart();
    void menuBar_data();
    void menuBar();
    void toolbar();
    void frameAtStart();
    void toolsMenuWithoutTools();
    void aboutBox();
    void firstDocumentEnablesCommandsButNotSave();
    void openedDocumentEnablesSave();
    void lastCloseDisablesCommands();
    void saveRule_data();
    void saveRule();
    void saveRuleLengthLimits();
    void toolbarSaveChoosesSaveOrSaveAs();
    void unknownToolbarKeyDoesNothing();
    void resizeRule();
    void shortFrameKeepsTreeHeight();
    void exitAsksAndCancelStopsShutDown();
    void exitAnsweredNoEnds();
};

// The names are the object names of the actions and must match in case: "Copy" but "paste". The
// first list waits for a document, a project or an earlier search; the second works from the
// start.
void StartupTest::commandStateAtStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    for (const char* n : {"Copy", "Cut", "paste", "saveas", "sbrowser", "runp", "compileprog",
                          "save", "searchagain", "delfile", "sproject", "saveasproj", "cproject",
                          "addasm", "addbas", "poptions"})
        QTest::newRow(n) << QString(n) << false;
    for (const char* n : {"new", "open", "exit", "search", "nproject", "lproject", "addtools",
                          "fontcol", "Font", "aboutov"})
        QTest::newRow(n) << QString(n) << true;
}

void StartupTest::commandStateAtStart() {
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QAction* a = f.frame->findChild<QAction*>(name);
    // findChild gives null for an unknown name, so the name goes into the report before the
    // pointer is used.
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->isEnabled(), enabled);
}

void StartupTest::buttonStateAtStart_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("New") << "New" << true;
    QTest::newRow("Open") << "Open" << true;
    // Search is disabled here although the menu entry "search" is enabled at the same moment; the
    // two do not share one state.
    for (const char* k : {"Save", "Cut", "Copy", "Paste", "Search", "Run"})
        QTest::newRow(k) << QString(k) << false;
}

void StartupTest::buttonStateAtStart() {
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    QVERIFY(f.button(key));
    QCOMPARE(f.button(key)->isEnabled(), enabled);
}

// The captions are the named ones with their access keys; the entries
// "recent", "replace", the Debug and the Window menu are the editor's own
// (the Debug menu takes F9 for breakpoints, so Compile Program is Ctrl+F9).
void StartupTest::menuBar_data() {
    // Each entry string joins object name, caption and shortcut with "="; an empty last part means
    // no shortcut. No shortcut appears twice in the nine rows, and that must stay so: Qt treats a
    // key claimed by two enabled actions as ambiguous and triggers neither.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries"); // name=caption=shortcut
    QTest::newRow("File") << 0 << "File" << "&File"
                          << QStringList{"new=&New=Ctrl+N", "open=&Open=Ctrl+O", "save=&Save=Ctrl+S",
                                         "saveas=Save &As...=Ctrl+Shift+S",
                                         "recent=&Recent Files=", "bar=-=", "exit=E&xit=Ctrl+Q"};
    QTest::newRow("Edit") << 1 << "editmenu" << "&Edit"
                          << QStringList{"Cut=Cu&t=Ctrl+X", "Copy=&Copy=Ctrl+C", "paste=&Paste=Ctrl+V",
                                         "searchagain=Search &again=F3", "search=&Search...=Ctrl+F",
                                         "replace=&Replace...=Ctrl+H", "bar2=-=",
                                         "sbrowser=Su&bs Browser=F2"};
    QTest::newRow("Project") << 2 << "Project" << "&Project"
                             << QStringList{"nproject=&Create=", "lproject=&Load=", "sproject=&Save=",
                                            "saveasproj=Sa&ve as...=", "cproject=Cl&ose=", "bar4=-=",
                                            "addasm=Add &Assembly File=", "addbas=Add &Qb file(bas)=",
                                            "delfile=&Del Selected File=", "bar5=-=",
                                            "poptions=O&ptions...="};
    QTest::newRow("Run") << 3 << "run" << "&Run"
                         << QStringList{"runp=&Run Program=F5", "compileprog=&Compile Program=Ctrl+F9"};
    QTest::newRow("Debug") << 4 << "debugmenu" << "&Debug"
                           << QStringList{"togglebp=Toggle &Breakpoint=F9",
                                          "debugstart=&Start/Continue=Shift+F5",
                                          "stepinto=Step &Into=F8", "stepover=Step &Over=F10",
                                          "stepout=Step O&ut=Shift+F8",
                                          "runtocursor=Run to &Cursor=F7",
                                          "debugstop=S&top=Ctrl+Shift+F5", "bar8=-=",
                                          "watchwindow=&Watch Window="};
    // The five tool entries are there even when no tool is set, with the placeholder caption and
    // their keys Ctrl+F1 to Ctrl+F5.
    QTest::newRow("Tools") << 5 << "toolsm" << "&Tools"
                           << QStringList{"tool(1)=No tool=Ctrl+F1", "tool(2)=No tool=Ctrl+F2",
                                          "tool(3)=No tool=Ctrl+F3", "tool(4)=No tool=Ctrl+F4",
                                          "tool(5)=No tool=Ctrl+F5", "bar7=-=",
                                          "addtools=C&ustomize tools="};
    QTest::newRow("Options") << 6 << "options" << "&Options"
                             << QStringList{"fontcol=&Background color=", "Font=&Font...="};
    QTest::newRow("Window") << 7 << "windowmenu" << "&Window"
                            << QStringList{"tile=&Tile=", "cascade=&Cascade=",
                                           "nextwindow=Ne&xt=Ctrl+F6",
                                           "prevwindow=Pre&vious=Ctrl+Shift+F6"};
    QTest::newRow("About") << 8 << "about" << "&About"
                           << QStringList{"langref=&Language Reference=F1", "bar9=-=",
                                          "aboutov=&About...="};
}

void StartupTest::menuBar() {
    QFETCH(int, position);
    QFETCH(QString, menuName);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    const QList<QAction*> menus = f.frame->menuBar()->actions();
    // Checked before the list is indexed by position, the highest of which is 8.
    QCOMPARE(menus.size(), 9);
    QMenu* menu = menus[position]->menu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), menuName);
    QCOMPARE(menu->title(), title);
    QStringList actual;
    for (QAction* a : menu->actions()) {
        // A separator gets "-" as its caption, so "bar=-=" still checks its object name and its
        // place.
        const QString caption = a->isSeparator() ? QStringLiteral("-") : a->text();
        // toString gives the portable form by default, so "Ctrl+N" compares equal whatever the
        // platform or language.
        actual << a->objectName() + '=' + caption + '=' + a->shortcut().toString();
    }
    // Comparing whole lists also catches a wrong order and an entry too many.
    QCOMPARE(actual, entries);
}

void StartupTest::toolbar() {
    QToolBar* bar = f.frame->findChild<QToolBar*>("Toolbar1");
    QVERIFY(bar);
    const QList<QAction*> actions = bar->actions();
    // Eight buttons and two separators.
    QCOMPARE(actions.size(), 10);
    const QStringList expected = {"New=New Program", "Open=Open File", "Save=Save File", "-",
                                  "Cut=Cut Selected Text", "Copy=Copy selected text",
                                  "Paste=Put text from Clipboard", "Search=Search...", "-",
                                  "Run=Run"};
    QStringList actual;
    for (QAction* a : actions) {
        // The "key" property is the word a button is known by in toolbarButtonClick and in
        // f.press; the tool tip is what the user reads.
        actual << (a->isSeparator() ? QStringLiteral("-")
                                    : a->property("key").toString() + '=' + a->toolTip());
        if (!a->isSeparator())
            QVERIFY2(!a->icon().isNull(), qPrintable(a->toolTip()));
    }
    QCOMPARE(actual, expected);
}

void StartupTest::frameAtStart() {
    QCOMPARE(f.frame->objectName(), QString("Main"));
    QCOMPARE(f.caption(), QString("Orvik Studio [No Project]"));
    ProjectTree* tree = f.frame->findChild<ProjectTree*>("TreeView1");
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 1);
    // Without a project the tree is not empty: it holds one placeholder item whose key is
    // "disabled".
    QTreeWidgetItem* only = tree->topLevelItem(0);
    QCOMPARE(ProjectTree::key(only), QString("disabled"));
    QCOMPARE(only->text(0), QString("Only available in Projects"));
    QVERIFY(!only->icon(0).isNull());
    // Subwindows may exist at this point, but none may show or count as an open document.
    for (QMdiSubWindow* w : f.frame->mdiArea()->subWindowList())
        QVERIFY(w->isHidden());
    QCOMPARE(f.openCount(), 0);
    // Both defaults are kept as text, not as numbers.
    QCOMPARE(f.frame->projectData().maxObjects, QString("100"));
    QCOMPARE(f.frame->projectData().tempStringSize, QString("64000"));
    QVERIFY(f.frame->images().count() >= 10);
}

void StartupTest::toolsMenuWithoutTools() {
    for (int n = 1; n <= 5; ++n) {
        QAction* tool = f.entry(QString("tool(%1)").arg(n));
        QCOMPARE(tool->text(), QString("No tool"));
        QVERIFY(!tool->isEnabled());
    }
}

void StartupTest::aboutBox() {
    QVERIFY(f.trigger("aboutov"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, DialogService::Icon::Information);
    QCOMPARE(messages[0].buttons, DialogService::Buttons::Ok);
    QCOMPARE(messages[0].title, QString("About..."));
    // The text is one string with CR LF between its lines. Splitting gives five parts, the third
    // of them empty; the second and fifth are merely checked not to be empty, so their wording is
    // free to change.
    const QStringList lines = messages[0].text.split("\r\n");
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QString("Orvik Studio"));
    QVERIFY(!lines[1].isEmpty());
    QCOMPARE(lines[2], QString());
    QCOMPARE(lines[3], QString("Homepage:"));
    QVERIFY(!lines[4].isEmpty());
}

void StartupTest::firstDocumentEnablesCommandsButNotSave() {
    QVERIFY(f.trigger("new"));
    for (const char* n : {"Copy", "Cut", "paste", "saveas", "sbrowser", "runp", "compileprog"})
        QVERIFY2(f.entry(n)->isEnabled(), n);
    for (const char* k : {"Save", "Cut", "Copy", "Paste", "Search", "Run"})
        QVERIFY2(f.button(k)->isEnabled(), k);
    // The new document has no file yet, so the Save entry stays off while the Save button is on:
    // the button can ask for a name instead.
    QVERIFY(!f.entry("save")->isEnabled());
    QVERIFY(!f.entry("searchagain")->isEnabled());
    QVERIFY(!f.entry("sproject")->isEnabled());
}

void StartupTest::openedDocumentEnablesSave() {
    const QString file = f.writeFile("a.bas", "PRINT 1\r\n");
    f.dialogs.fileName(file);
    QVERIFY(f.trigger("open"));
    QVERIFY(f.active());
    // An opened document carries its full path as its caption. The path does not begin with
    // "Untitled", which is what allows Save.
    QCOMPARE(f.active()->caption(), file);
    QVERIFY(f.entry("save")->isEnabled());
}

// Two documents are needed to show that closing one leaves the commands on and that it takes the
// last close to turn them off.
void StartupTest::lastCloseDisablesCommands() {
    QVERIFY(f.trigger("new"));
    QVERIFY(f.trigger("new"));
    // The close asks about saving, so the answer must be queued before it runs.
    f.dialogs.answer(DialogService::Answer::No);
    QVERIFY(f.active()->closeByProgram());
    QVERIFY(f.entry("saveas")->isEnabled());
    f.dialogs.answer(DialogService::Answer::No);
    QVERIFY(f.active()->closeByProgram());
    for (const char* n : {"Copy", "Cut", "paste", "saveas", "sbrowser", "runp", "compileprog", "save"})
        QVERIFY2(!f.entry(n)->isEnabled(), n);
    for (const char* k : {"Save", "Cut", "Copy", "Paste", "Search", "Run"})
        QVERIFY2(!f.button(k)->isEnabled(), k);
    QVERIFY(f.button("New")->isEnabled());
}

// The rule reads the start of the caption and compares case exactly. "/Untitled (1)" starts with a
// slash and "Untitle" is one letter short, so both count as named files.
void StartupTest::saveRule_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("unnamed") << "Untitled (1)" << false;
    // Activation alone would enable Save here, since it wants more than eight letters. The focus
    // that follows it accepts eight and turns Save off.
    QTest::newRow("exactly Untitled") << "Untitled" << false;
    QTest::newRow("a path") << "/src/game.bas" << true;
    QTest::newRow("shorter prefix") << "Untitle" << true;
    QTest::newRow("lower case") << "untitled (1)" << true;
    QTest::newRow("Untitled in a path") << "/Untitled (1)" << true;
}

void StartupTest::saveRule() {
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QVERIFY(f.trigger("new"));
    Editor* first = f.active();
    // The second document takes the activation, so that activating the first one again is a real
    // change.
    QVERIFY(f.trigger("new"));
    Editor* second = f.active();
    QVERIFY(first != second);

    // Activating the window (its text takes the focus with it).
    first->setCaption(caption);
    // Set to the opposite of what is expected: the comparison then passes only if the rule has
    // really run.
    f.entry("save")->setEnabled(!enabled);
    f.frame->mdiArea()->setActiveSubWindow(first);
    QCOMPARE(f.entry("save")->isEnabled(), enabled);

    // The focus coming back to its text alone.
    f.frame->tree()->setFocus();
    QTRY_VERIFY(f.frame->tree()->hasFocus());
    f.entry("save")->setEnabled(!enabled);
    first->text()->setFocus();
    QTRY_VERIFY(first->text()->hasFocus());
    QCOMPARE(f.entry("save")->isEnabled(), enabled);

    // Both documents are still unsaved, so closing them asks twice.
    for (int i = 0; i < 2; ++i)
        f.dialogs.answer(DialogService::Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

void StartupTest::saveRuleLengthLimits() {
    // Activation wants more than the eight letters of "Untitled", focus
    // at least eight.
    Commands& c = f.frame->commands();
    c.applySaveRuleOnActivation("Untitled");
    QVERIFY(f.entry("save")->isEnabled());
    c.applySaveRuleOnFocus("Untitled");
    QVERIFY(!f.entry("save")->isEnabled());
    c.applySaveRuleOnActivation("Untitled!");
    QVERIFY(!f.entry("save")->isEnabled());
    c.applySaveRuleOnFocus("Untitle");
    QVERIFY(f.entry("save")->isEnabled());
}

void StartupTest::toolbarSaveChoosesSaveOrSaveAs() {
    // Unnamed: the button asks for a name.
    QVERIFY(f.press("New"));
    const QString target = f.path("first.bas");
    // Queued before the press, because the button asks for the name while it is handled.
    f.dialogs.fileName(target);
    QVERIFY(f.press("Save"));
    QCOMPARE(f.dialogs.calls().last().kind, QString("save"));
    QCOMPARE(f.active()->caption(), target);
    // A new document already holds one line, and it is written with its CR LF.
    QCOMPARE(Fixture::readBytes(target), QByteArray("' Orvik Studio v1.00\r\n"));
    // Named: the button writes to the caption's path without a dialog.
    f.dialogs.clearCalls();
    f.typeText("X");
    QVERIFY(f.press("Save"));
    QVERIFY(f.dialogs.calls().isEmpty());
    // Just X was typed, yet the file ends with CR LF: the last line gets a line end when it is
    // written.
    QCOMPARE(Fixture::readBytes(target), QByteArray("' Orvik Studio v1.00\r\nX\r\n"));
}

// The real keys are "New" and "Save". A key in another case must neither open a document nor bring
// up a dialog.
void StartupTest::unknownToolbarKeyDoesNothing() {
    f.frame->toolbarButtonClick("new"); // keys compare exactly
    f.frame->toolbarButtonClick("SAVE");
    QCOMPARE(f.openCount(), 0);
    QVERIFY(f.dialogs.calls().isEmpty());
}

void StartupTest::resizeRule() {
    ProjectTree* tree = f.frame->tree();
    QToolBar* bar = f.frame->toolbar();
    // Two heights, so that the tree is seen to follow the frame to a new size and not just to fit
    // one.
    for (int height : {600, 480}) {
        f.frame->resize(900, height);
        // The new size may arrive later through the event loop, and the outer size includes the
        // window's border and title; 20 pixels leave room for them.
        QTRY_VERIFY(std::abs(f.frame->frameGeometry().height() - height) < 20);
        // Measured on the outer size: 1200 twips are 80 pixels, 140 twips 9.
        const QRect outer = f.frame->frameGeometry();
        // At 15 twips to the pixel, an outer height of 600 gives a tree of 520. An outer width of
        // 900 gives a toolbar of 891, since 140 / 15 is 9.33 and the fraction is dropped.
        QCOMPARE(tree->height(), outer.height() - 80);
        QCOMPARE(bar->width(), outer.width() - 9);
    }
}

void StartupTest::shortFrameKeepsTreeHeight() {
    f.frame->resize(900, 600);
    QTRY_VERIFY(std::abs(f.frame->frameGeometry().height() - 600) < 20);
    const int before = f.frame->tree()->height();
    QCOMPARE(before, f.frame->frameGeometry().height() - 80);
    // Below 1300 twips (86 pixels) the tree keeps its height.
    f.frame->setMinimumSize(0, 0);
    f.frame->centralWidget()->setMinimumSize(0, 0);
    f.frame->resize(900, 70);
    // 1300 / 15 is 86.67, so an outer height of 86 is still below the limit and 87 is not.
    QTRY_VERIFY2(f.frame->frameGeometry().height() < 87, qPrintable(QString::number(f.frame->frameGeometry().height())));
    // The usual rule would give 70 - 80, a negative height, for an outer height of 70.
    QCOMPARE(f.frame->tree()->height(), before);
}

void StartupTest::exitAsksAndCancelStopsShutDown() {
    QVERIFY(f.trigger("new"));
    f.dialogs.answer(DialogService::Answer::Cancel);
    // True tells that the command ran, not that the program ended; the Cancel answer keeps the
    // frame up.
    QVERIFY(f.trigger("exit"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    // The question carries the document's caption as its title, which tells the user which
    // document is meant.
    QCOMPARE(messages[0].title, QString("Untitled (1)"));
    QCOMPARE(messages[0].text, QString("File has not been saved\r\nSave changes ?"));
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.openCount(), 1);
}

// Each of the two documents asks for itself. The shut-down goes through once both are answered,
// and two messages show that no question was skipped or repeated.
void StartupTest::exitAnsweredNoEnds() {
    QVERIFY(f.trigger("new"));
    QVERIFY(f.trigger("new"));
    f.dialogs.answer(DialogService::Answer::No);
    f.dialogs.answer(DialogService::Answer::No);
    QVERIFY(f.trigger("exit"));
    QVERIFY(!f.frame->isVisible());
    QCOMPARE(f.openCount(), 0);
    QCOMPARE(f.dialogs.messages().size(), 2);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
