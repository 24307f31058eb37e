// The debugger with the real build driver, compiler, stubit and dosvm:
// breakpoints, steps by BASIC line into and over SUBs, watched values,
// Stop, a fault and a run-time error, for a document and for a project.
#include "fixture.h"

#include "Build/appdir.h"
#include "Build/build.h"
#include "ShowErrors/showerrors.h"
#include "Debug/debugger.h"
#include "Debug/watchwindow.h"
#include "Build/processtree.h"
#include "Build/runlock.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Editor/linenumberarea.h"
#include "Main/mainframe.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {
// ORVIK_BIN_DIR comes from the build and must expand to a string literal, as QStringLiteral works
// on nothing else.
const QString bin = QStringLiteral(ORVIK_BIN_DIR);
// An upper bound in milliseconds, not a delay: the waits return as soon as their signal or
// condition arrives, so the size costs time only when a test fails.
constexpr int Patience = 60000;   // every instruction passes the debugger's hook
} // namespace

class DebugTest : public QObject {
    Q_OBJECT
    Fixture f;
    // Exists only between init() and cleanup(), and A() dereferences it without a check, so
    // nothing may call A() outside a test.
    std::unique_ptr<QTemporaryDir> app;

    // Looked up through the frame on each call and not kept, so the helpers always speak to the
    // frame of the running test.
    Debugger& dbg() const { return f.frame->debugger(); }
    WatchWindow* watch() const { return dbg().watchWindow(); }
    QString A() const { return app->path(); }
    // The file name is queued before "open" is triggered, because the dialog takes its answer from
    // that queue. The result is whichever editor is active afterwards, so callers check it before
    // use.
    Editor* openDocument(const QString& path) {
        f.dialogs.fileName(path);
        f.trigger(QStringLiteral("open"));
        return f.active();
    }
    // Triggers a Debug entry and waits for the program to stand at a line.
    bool waitStop(const QString& entry);
    bool waitEnd(const QString& entry);
    QString value(const QString& name) const { return watch()->value(name); }
    // Where the program stands, as the document shows it.
    int shownLine() const { return f.activeText()->executionLine(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void subsBreakpointStepsThroughTheSub();
    void breakpointInALoopStopsEachPass();
    void stepOverPassesSubAndGosub();
    void stepOutAndRunToCursor();
    void watchedStringsArraysAndAddedNames();
    void breakpointFollowsItsLineWhileEditing();
    void stopEndsTheProgram();
    void breakpointSetWhileRunningStops();
    void faultStopsAtItsLine_data();
    void faultStopsAtItsLine();
    void projectStopsInTheSecondFile();
    void buildErrorShowsTheErrorWindow();
    void closingDuringASessionEndsIt_data();
    void closingDuringASessionEndsIt();
    void sessionLocksAllButTheDebugMenu();
};

// The spy exists before the entry is triggered, so a stop signalled during the trigger itself is
// counted. QSignalSpy::wait() reacts only to a further signal, which is why the count is looked at
// first. False means either that the entry could not be triggered or that no stop came within
// Patience.
bool DebugTest::waitStop(const QString& entry) {
    QSignalSpy spy(&dbg(), &Debugger::stopped);
    if (!f.trigger(entry))
        return false;
    return spy.count() > 0 || spy.wait(Patience);
}

// The counterpart of waitStop() for the end of a session, whether by "debugstop", by running to
// the end, or by a failed build. With "debugstart" no active breakpoint may lie on the remaining
// path, or the program stands there and the wait runs out.
bool DebugTest::waitEnd(const QString& entry) {
    QSignalSpy spy(&dbg(), &Debugger::finished);
    if (!f.trigger(entry))
        return false;
    return spy.count() > 0 || spy.wait(Patience);
}

void DebugTest::initTestCase() {
    // Programs run in dosvm print to the standard output, not in a window.
    qunsetenv("DISPLAY");
    // Child processes inherit this environment, so both variables have to go before the first
    // program is started.
    qunsetenv("WAYLAND_DISPLAY");
    // Checked once up front: a failure in initTestCase() makes QtTest skip the tests, and the
    // message names the missing program instead of leaving each test to time out.
    for (const char* needed : {"make", "orvik", "stubit", "dosvm"})
        QVERIFY2(QFileInfo(bin + "/" + needed).isExecutable(), needed);
}

void DebugTest::init() {
    app = std::make_unique<QTemporaryDir>();
    // Links instead of the real directory give each test a place of its own for the temporary
    // files, so looking for ov~tmp.* in A() sees only what this test made. QFile::link() fails if
    // the name is taken, hence the fresh directory.
    for (const char* item : {"make", "orvik", "stubit", "dosvm", "include"})
        QVERIFY(QFile::link(bin + "/" + item, A() + "/" + item));
    // Set before the frame starts, so that the frame finds the test's directory from its first
    // moment.
    AppDir::setOverride(A());
    f.start();
}

void DebugTest::cleanup() {
    // A test that failed halfway leaves its program held or running. It is ended here while the
    // frame and the directory it works with still exist.
    if (dbg().state() != Debugger::State::Idle) {
        QSignalSpy spy(&dbg(), &Debugger::finished);
        dbg().stop();
        spy.wait(Patience);
    }
    // The problems are kept and judged last, because a failing QVERIFY2 returns at once and would
    // leave the override and the directory behind for the next test.
    const QStringList problems = f.finish();
    AppDir::setOverride(QString());
    app.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// The whole way: a breakpoint on the SUB's call, F8 into the SUB and
// through its loop with total rising, then on to the program's end.
void DebugTest::subsBreakpointStepsThroughTheSub() {
    // The line numbers below (5 and 6 in the main program, 18 to 21 in the SUB) are those of
    // examples/subs.bas, so moving lines in that example breaks this test. The copy keeps the
    // example itself out of the editor's reach.
    QFile::copy(QStringLiteral(ORVIK_SOURCE_DIR) + "/examples/subs.bas", f.path("subs.bas"));
    Editor* e = openDocument(f.path("subs.bas"));
    QVERIFY(e);
    QTextCursor c = e->text()->textCursor();
    c.setPosition(e->text()->document()->findBlockByNumber(4).position());   // addup i
    e->text()->setTextCursor(c);
    QTest::keyClick(e->text(), Qt::Key_F9);
    QCOMPARE(e->text()->breakpointLines(), QList<int>{5});

    // The program's output, which dosvm writes to the standard output it
    // inherits from the start.
    CapturedOutput capture(f.path("out.txt"));
    QVERIFY(waitStop("debugstart"));
    QCOMPARE(dbg().stopLine(), 5);
    QCOMPARE(shownLine(), 5);
    QCOMPARE(value("total"), QString("0"));
    QCOMPARE(value("i"), QString("1"));
    QVERIFY(watch()->isVisible());
    // Into the SUB (v = 1): its FOR line, its body, its NEXT, its end, and
    // back to the main program's NEXT; then the next pass, with v = 2.
    const QList<QPair<int, QString>> steps = {{18, "0"}, {19, "0"}, {20, "1"}, {21, "1"}, {6, "1"},
                                              {5, "1"},  {18, "1"}, {19, "1"}, {20, "2"}, {19, "2"},
                                              {20, "4"}, {21, "4"}};
    for (const auto& [line, total] : steps) {
        QSignalSpy spy(&dbg(), &Debugger::stopped);
        // The key is sent to the editor instead of triggering the entry, so the shortcut is tested
        // too. The spy is made anew for each step, before the key, so that one step's signal
        // cannot pass for the next one's.
        QTest::keyClick(e->text(), Qt::Key_F8);
        QVERIFY(spy.wait(Patience));
        QCOMPARE(dbg().stopLine(), line);
        QCOMPARE(shownLine(), line);
        QCOMPARE(value("total"), total);
    }
    QCOMPARE(value("k"), QString("2"));
    // Takes the mark away again. With it, continuing would stop at the next call of the SUB
    // instead of reaching the end.
    e->text()->toggleBreakpoint(5);
    QVERIFY(waitEnd("debugstart"));
    // dosvm writes the last of it as it ends, after the session is over.
    QTRY_COMPARE_WITH_TIMEOUT(capture.lines(),
                              (QStringList{"Sum of the sums up to 5: 35", "Hello, Orvik", "-- end --"}),
                              Patience);
    QCOMPARE(dbg().endMessage(), QString("The program ended with exit code 0."));
    QCOMPARE(shownLine(), 0);
    QVERIFY(!QFile::exists(A() + "/ov~tmp.exe"));
    QVERIFY(!QFile::exists(A() + "/ov~tmp.dbg"));
}

void DebugTest::breakpointInALoopStopsEachPass() {
    Editor* e = openDocument(f.writeFile(
        "loop.bas", "n = 0\r\nFOR i = 1 TO 3\r\n  n = n + i\r\nNEXT\r\nPRINT STR$(n)\r\n"));
    QVERIFY(e);
    e->text()->toggleBreakpoint(3);
    const QStringList seen = {"0", "1", "3"};
    QVERIFY(waitStop("debugstart"));
    for (int pass = 0; pass < 3; ++pass) {
        QCOMPARE(dbg().stopLine(), 3);
        QCOMPARE(value("i"), QString::number(pass + 1));
        QCOMPARE(value("n"), seen[pass]);
        // While the program is held, "debugstart" continues it. Three hits need only two
        // continues, as the third pass is the last; the continue after that belongs to waitEnd().
        if (pass < 2)
            QVERIFY(waitStop("debugstart"));
    }
    QVERIFY(waitEnd("debugstart"));
    QCOMPARE(dbg().endMessage(), QString("The program ended with exit code 0."));
}

void DebugTest::stepOverPassesSubAndGosub() {
    Editor* e = openDocument(f.writeFile("over.bas",
                                         "a = 1\r\n"          // 1
                                         "bump a\r\n"         // 2
                                         "GOSUB twice\r\n"    // 3
                                         "b = a\r\n"          // 4
                                         "END\r\n"            // 5
                                         "twice:\r\n"         // 6
                                         "a = a * 2\r\n"      // 7
                                         "RETURN\r\n"         // 8
                                         "SUB bump (v)\r\n"   // 9
                                         "  a = a + 10\r\n"   // 10
                                         "END SUB\r\n"));     // 11
    QVERIFY(e);
    // Step Over from nothing starts the program at its first line.
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 1);
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 2);
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 3);
    // The SUB has run in full during one step, and its a is the main program's a: 1 + 10 = 11. The
    // GOSUB's routine then doubles it to 22, again without a stop inside.
    QCOMPARE(value("a"), QString("11"));
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 4);
    QCOMPARE(value("a"), QString("22"));
    QVERIFY(waitEnd("debugstart"));
    QCOMPARE(dbg().endMessage(), QString("The program ended with exit code 0."));
    // A breakpoint inside the routine stops a Step Over there; stepping
    // over its RETURN comes back to the line after the GOSUB.
    e->text()->toggleBreakpoint(7);
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 1);
    QVERIFY(waitStop("stepover"));
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 3);
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 7);
    QCOMPARE(value("a"), QString("11"));
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 8);
    QVERIFY(waitStop("stepover"));
    QCOMPARE(dbg().stopLine(), 4);
    QCOMPARE(value("a"), QString("22"));
    QVERIFY(waitEnd("debugstart"));
}

void DebugTest::stepOutAndRunToCursor() {
    Editor* e = openDocument(f.writeFile("out.bas",
                                         "a = 1\r\n"              // 1
                                         "bump a\r\n"             // 2
                                         "a = a + 100\r\n"        // 3
                                         "PRINT STR$(a)\r\n"      // 4
                                         "END\r\n"                // 5
                                         "SUB bump (v)\r\n"       // 6
                                         "  a = a + 10\r\n"       // 7
                                         "  a = a + 20\r\n"       // 8
                                         "END SUB\r\n"));         // 9
    QVERIFY(e);
    QTextCursor c = e->text()->textCursor();
    c.setPosition(e->text()->document()->findBlockByNumber(6).position());
    e->text()->setTextCursor(c);
    QVERIFY(waitStop("runtocursor"));
    QCOMPARE(dbg().stopLine(), 7);
    QCOMPARE(value("a"), QString("1"));
    QVERIFY(waitStop("stepout"));
    QCOMPARE(dbg().stopLine(), 3);
    QCOMPARE(value("a"), QString("31"));
    c.setPosition(e->text()->document()->findBlockByNumber(3).position());
    e->text()->setTextCursor(c);
    QVERIFY(waitStop("runtocursor"));
    QCOMPARE(dbg().stopLine(), 4);
    QCOMPARE(value("a"), QString("131"));
    QVERIFY(waitEnd("debugstart"));
}

void DebugTest::watchedStringsArraysAndAddedNames() {
    Editor* e = openDocument(f.writeFile("names.bas",
                                         "DIM t(3), c%\r\n"           // 1
                                         "s$ = \"ab\"\r\n"            // 2
                                         "t(2) = 7\r\n"               // 3
                                         "c% = -5\r\n"                // 4
                                         "s$ = s$ + \"cd\"\r\n"       // 5
                                         "t(2) = t(2) * 3\r\n"        // 6
                                         "PRINT s$\r\n"               // 7
                                         "DIM w$(2) AS STRING * 8\r\n" // 8
                                         "w$(1) = \"hi\"\r\n"         // 9
                                         "PRINT w$(1)\r\n"));         // 10
    QVERIFY(e);
    e->text()->toggleBreakpoint(5);
    QVERIFY(waitStop("debugstart"));
    QCOMPARE(value("s$"), QString("\"ab\""));
    QCOMPARE(value("c%"), QString("-5"));
    QVERIFY(value("t").startsWith("(array"));
    QSignalSpy spy(&dbg(), &Debugger::stopped);
    // Adding a name while the program is held makes the debugger signal stopped again once the
    // value is there, so the signal is what to wait for. The name is typed as T(2) and read back
    // as t(2): case makes no difference.
    watch()->addName("T(2)");
    // The signal may have come during addName() already, so the count is checked before waiting.
    QVERIFY(spy.count() || spy.wait(Patience));
    QCOMPARE(value("t(2)"), QString("7"));
    watch()->addName("nothing");
    QVERIFY(spy.wait(Patience));
    QCOMPARE(value("nothing"), QString("(no such name)"));
    // DIM t(3) has the elements 0 to 3: an index beyond says so.
    watch()->addName("t(3)");
    QVERIFY(spy.wait(Patience));
    QCOMPARE(value("t(3)"), QString("0"));
    watch()->addName("t(4)");
    QVERIFY(spy.wait(Patience));
    QCOMPARE(value("t(4)"), QString("(index out of range: the last element is 3)"));
    QVERIFY(waitStop("stepover"));
    QCOMPARE(value("s$"), QString("\"abcd\""));
    QVERIFY(waitStop("stepover"));
    QCOMPARE(value("t(2)"), QString("21"));
    // An element of a string array, before its array is made and after.
    watch()->addName("w$(1)");
    QVERIFY(spy.wait(Patience));
    QCOMPARE(value("w$(1)"), QString("(not allocated)"));
    e->text()->toggleBreakpoint(10);
    QVERIFY(waitStop("debugstart"));
    QCOMPARE(dbg().stopLine(), 10);
    QCOMPARE(value("w$(1)"), QString("\"hi\""));
    watch()->addName("w$(2)");
    QVERIFY(spy.wait(Patience));
    QCOMPARE(value("w$(2)"), QString("\"\""));
    watch()->addName("w$(3)");
    QVERIFY(spy.wait(Patience));
    QCOMPARE(value("w$(3)"), QString("(index out of range: the last element is 2)"));
    QVERIFY(waitEnd("debugstart"));
}

void DebugTest::breakpointFollowsItsLineWhileEditing() {
    Editor* e = openDocument(f.writeFile("edit.bas", "a = 1\r\nb = 2\r\nc = 3\r\n"));
    QVERIFY(e);
    CodeEdit* t = e->text();
    t->toggleBreakpoint(2);
    QTextCursor c(t->document());
    c.insertText("x = 0\n");                        // a line above
    QCOMPARE(t->breakpointLines(), QList<int>{3});
    c.setPosition(t->document()->findBlockByNumber(2).position());
    c.insertText("\n");                             // Enter at the line's start
    QCOMPARE(t->breakpointLines(), QList<int>{4});
    // The program built from the edited text stops at that line.
    QVERIFY(waitStop("debugstart"));
    QCOMPARE(dbg().stopLine(), 4);
    QCOMPARE(value("a"), QString("1"));
    t->toggleBreakpoint(4);
    QCOMPARE(t->breakpointLines(), QList<int>{});
    // The mark of a deleted line goes to the line that takes its place,
    // which keeps one mark for both.
    t->toggleBreakpoint(1);
    t->toggleBreakpoint(2);
    QTextCursor line(t->document()->findBlockByNumber(0));
    line.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    // The session is still held here and the editor read-only, but that bars only the user's
    // input: a QTextCursor edits the document directly.
    line.removeSelectedText();
    QCOMPARE(t->breakpointLines(), QList<int>{1});
    // One toggle leaves no mark at all, which shows that the two marks really became one.
    t->toggleBreakpoint(1);
    QCOMPARE(t->breakpointLines(), QList<int>{});
    QVERIFY(waitEnd("debugstop"));
}

void DebugTest::stopEndsTheProgram() {
    Editor* e = openDocument(f.writeFile("forever.bas",
                                         "n = 0\r\nDO WHILE n < 1\r\n  m = m + 1\r\nLOOP\r\n"));
    QVERIFY(e);
    // Still being built: Stop ends it as soon as it is there.
    QVERIFY(f.trigger("debugstart"));
    // This holds only directly after the trigger, before events are processed; the build and the
    // start happen later.
    QCOMPARE(dbg().state(), Debugger::State::Starting);
    QVERIFY(waitEnd("debugstop"));
    QCOMPARE(dbg().endMessage(), QString("The program was stopped."));
    e->text()->toggleBreakpoint(3);
    QVERIFY(waitStop("debugstart"));
    QCOMPARE(dbg().stopLine(), 3);
    // Stopped: Stop ends it.
    QVERIFY(waitEnd("debugstop"));
    QCOMPARE(dbg().state(), Debugger::State::Idle);
    QCOMPARE(dbg().endMessage(), QString("The program was stopped."));
    // Running: Stop interrupts and ends it.
    e->text()->toggleBreakpoint(3);
    QSignalSpy running(&dbg(), &Debugger::stateChanged);
    QVERIFY(f.trigger("debugstart"));
    QTRY_VERIFY_WITH_TIMEOUT(dbg().state() == Debugger::State::Running, Patience);
    QTest::qWait(300);
    QVERIFY(waitEnd("debugstop"));
    QCOMPARE(dbg().endMessage(), QString("The program was stopped."));
    QVERIFY(!QFile::exists(A() + "/ov~tmp.exe"));
}

void DebugTest::breakpointSetWhileRunningStops() {
    Editor* e = openDocument(f.writeFile("later.bas",
                                         "n = 0\r\nDO WHILE n < 1\r\n  m = m + 1\r\nLOOP\r\n"));
    QVERIFY(e);
    QVERIFY(f.trigger("debugstart"));
    QTRY_VERIFY_WITH_TIMEOUT(dbg().state() == Debugger::State::Running, Patience);
    QTest::qWait(200);
    // Made before the click, since the click alone is what brings the program to a stop.
    QSignalSpy spy(&dbg(), &Debugger::stopped);
    // A click in the line numbers beside line 3.
    CodeEdit* t = e->text();
    const int y = int(t->cursorRect(QTextCursor(t->document()->findBlockByNumber(2))).center().y());
    QTest::mouseClick(t->lineNumberArea(), Qt::LeftButton, {}, QPoint(4, y));
    QCOMPARE(t->breakpointLines(), QList<int>{3});
    QVERIFY(spy.wait(Patience));
    QCOMPARE(dbg().stopLine(), 3);
    // The loop had been running before the breakpoint was set, so m has counted already; its exact
    // value depends on the machine's speed.
    QVERIFY(value("m").toInt() > 0);
    QVERIFY(waitEnd("debugstop"));
}

void DebugTest::faultStopsAtItsLine_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    // Each message is only the beginning that must match, so what follows it is left open. The
    // line is the one that failed, not the one after it.
    QTest::newRow("divide") << QByteArray("a = 1\r\nb = 0\r\nc = a / b\r\nPRINT \"no\"\r\n") << 3
                            << "Processor fault: divide error";
    QTest::newRow("run-time error")
        << QByteArray("a = 1\r\nOPEN \"missing.txt\" FOR INPUT AS 1\r\nPRINT \"no\"\r\n") << 2
        << "Run-time error: ";
}

void DebugTest::faultStopsAtItsLine() {
    QFETCH(QByteArray, source);
    QFETCH(int, line);
    QFETCH(QString, message);
    QVERIFY(openDocument(f.writeFile("fault.bas", source)));
    QVERIFY(waitStop("debugstart"));
    QCOMPARE(dbg().stopLine(), line);
    QCOMPARE(shownLine(), line);
    QVERIFY2(dbg().stopMessage().startsWith(message), qPrintable(dbg().stopMessage()));
    QVERIFY(watch()->state().contains(message));
    QCOMPARE(value("a"), QString("1"));
    // Continuing after a fault does not resume the BASIC program's normal course: it ends, and
    // with a message other than that of exit code 0.
    QVERIFY(waitEnd("debugstart"));
    QVERIFY(dbg().endMessage() != "The program ended with exit code 0.");
}

void DebugTest::projectStopsInTheSecondFile() {
    const QString main = f.writeFile("main.bas", "x = 5\r\nGOSUB more\r\nPRINT STR$(x)\r\nEND\r\n");
    const QString more = f.writeFile("more.bas", "more:\r\nx = x + 1\r\nRETURN\r\n");
    // The two files are listed in the order main, more. The GOSUB in the first jumps to a label in
    // the second, so the steps below cross from one file to the other and back.
    const QByteArray project = "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" +
                               main.toLocal8Bit() + "\r\n" + more.toLocal8Bit() +
                               "\r\n[Assembly Files]\r\n";
    f.dialogs.fileName(f.writeFile("x.ovp", project));
    QVERIFY(f.trigger("lproject"));
    Editor* second = f.editorCaptioned(more);
    QVERIFY(second);
    second->text()->toggleBreakpoint(2);
    QVERIFY(waitStop("debugstart"));
    QCOMPARE(dbg().stopFile(), more);
    QCOMPARE(dbg().stopLine(), 2);
    // A stop brings up the window of the file it lies in. The way back to main.bas is checked the
    // same way after the RETURN.
    QCOMPARE(f.active()->caption(), more);
    QCOMPARE(second->text()->executionLine(), 2);
    QCOMPARE(value("x"), QString("5"));
    QVERIFY(waitStop("stepinto"));
    QCOMPARE(dbg().stopFile(), more);
    QCOMPARE(dbg().stopLine(), 3);
    QCOMPARE(value("x"), QString("6"));
    QVERIFY(waitStop("stepinto"));
    QCOMPARE(dbg().stopFile(), main);
    QCOMPARE(dbg().stopLine(), 3);
    QCOMPARE(f.active()->caption(), main);
    QVERIFY(waitEnd("debugstart"));
}

void DebugTest::buildErrorShowsTheErrorWindow() {
    QVERIFY(openDocument(f.writeFile("bad.bas", "a = 1\r\nGOTO nowhere\r\n")));
    // No stop comes before this end: a failed build leads straight to finished, so waitStop()
    // would wait in vain here.
    QVERIFY(waitEnd("debugstart"));
    QVERIFY(f.frame->build().errorWindow()->isVisible());
    QCOMPARE(dbg().endMessage(), QString("The program could not be built."));
    QCOMPARE(dbg().state(), Debugger::State::Idle);
}


void DebugTest::closingDuringASessionEndsIt_data() {
    QTest::addColumn<bool>("stopped"); // at a breakpoint, else running
    QTest::newRow("standing at a line") << true;
    QTest::newRow("running") << false;
}

void DebugTest::closingDuringASessionEndsIt() {
    // Closing Ov asks; No keeps the session; Yes ends the driver and dosvm
    // (nothing Ov started is left) and removes the temporary files.
    QFETCH(bool, stopped);
    Editor* e = openDocument(f.writeFile("forever.bas",
                                         "n = 0\r\nDO WHILE n < 1\r\n  m = m + 1\r\nLOOP\r\n"));
    QVERIFY(e);
    if (stopped) {
        e->text()->toggleBreakpoint(3);
        QVERIFY(waitStop("debugstart"));
    } else {
        QVERIFY(f.trigger("debugstart"));
        QTRY_VERIFY_WITH_TIMEOUT(dbg().state() == Debugger::State::Running, Patience);
    }
    const qint64 self = QCoreApplication::applicationPid();
    // Shows that there is something to end. Without this and the next check, the empty lists after
    // closing would prove nothing.
    QVERIFY(!ProcessTree::descendantsOf(self).isEmpty());
    QVERIFY(QFile::exists(A() + "/ov~tmp.exe"));
    // Queued before close(), which asks while it runs and returns only after the answer.
    f.dialogs.answer(DialogService::Answer::No);
    QVERIFY(!f.frame->close());
    QVERIFY(dbg().state() != Debugger::State::Idle);
    QCOMPARE(f.dialogs.messages().last().text,
             QString("A program is being debugged.\r\nEnd it and close Orvik Studio ?"));
    f.dialogs.answer(DialogService::Answer::Yes);
    QVERIFY(f.frame->close());
    QCOMPARE(dbg().state(), Debugger::State::Idle);
    QStringList left;
    // A process counts as left over only if it is listed as a descendant and is also alive.
    for (qint64 pid : ProcessTree::descendantsOf(self))
        if (ProcessTree::isAlive(pid))
            left << QString::number(pid);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    const QStringList files = QDir(A()).entryList({"ov~tmp.*"});
    QVERIFY2(files.isEmpty(), qPrintable(files.join(' ')));
}

// A session locks the environment as a run does, but the Debug menu and the
// Watch window stay usable: the program is stepped, its breakpoints set and
// its values watched; the document can be read but not edited, and no other
// entry works. Afterwards everything works again and the keyboard is the
// document's.
void DebugTest::sessionLocksAllButTheDebugMenu() {
    Editor* e = openDocument(f.writeFile("locked.bas",
                                         "n = 0\r\nDO WHILE n < 1\r\n  m = m + 1\r\n  k = m\r\nLOOP\r\n"));
    QVERIFY(e);
    CodeEdit* t = e->text();
    t->setFocus();
    const QString text = t->crlfText();
    const QStringList debugEntries = {"togglebp", "debugstart", "stepinto", "stepover",
                                      "stepout",  "runtocursor", "debugstop", "watchwindow"};
    const QStringList otherEntries = {"new", "open", "save", "saveas", "exit", "Cut", "paste",
                                      "search", "sbrowser", "runp", "compileprog", "nproject",
                                      "lproject", "addtools", "Font", "nextwindow", "langref"};
    // A failing QVERIFY2 in here returns from the lambda only, not from the test. That is why
    // QTest::currentTestFailed() is asked after each call.
    auto checkLocked = [&](const char* when) {
        for (const QString& name : debugEntries)
            QVERIFY2(f.entry(name)->isEnabled(), qPrintable(name + " is disabled " + when));
        for (const QString& name : otherEntries)
            QVERIFY2(!f.entry(name)->isEnabled(), qPrintable(name + " is enabled " + when));
        QVERIFY2(!f.button("Run")->isEnabled(), when);
        QVERIFY2(t->isReadOnly(), when);
        QVERIFY2(!f.frame->findChild<QWidget*>("Picture2")->isEnabled(), when);   // the project tree
        QVERIFY2(watch()->isEnabled(), when);
        auto* label = f.frame->findChild<QLabel*>("runningLabel");
        QVERIFY2(label && label->isVisible() && label->text() == RunLock::DebuggingText, when);
    };
    t->toggleBreakpoint(3);
    QVERIFY(f.trigger("debugstart"));
    // Checked right after the trigger, before any wait, so the lock has to be in place from the
    // start of the build and not just from the first stop.
    checkLocked("while the program is built");
    if (QTest::currentTestFailed())
        return;
    QSignalSpy stops(&dbg(), &Debugger::stopped);
    QVERIFY(stops.count() > 0 || stops.wait(Patience));
    QCOMPARE(dbg().stopLine(), 3);
    checkLocked("while the program is held");
    if (QTest::currentTestFailed())
        return;
    // Typing, pasting and the run keys change nothing; the Debug menu's
    // keys work: F8 steps a line, F9 sets a breakpoint on the caret's line.
    QTest::keyClicks(t, "xy");
    QTest::keyClick(t, Qt::Key_Return);
    QTest::keyClick(t, Qt::Key_Delete);
    QTest::keyClick(t, Qt::Key_F5);
    QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t->crlfText(), text);
    QCOMPARE(dbg().state(), Debugger::State::Stopped);
    stops.clear();
    QTest::keyClick(t, Qt::Key_F8);
    QVERIFY(stops.wait(Patience));
    QCOMPARE(dbg().stopLine(), 4);
    QTextCursor c = t->textCursor();
    c.setPosition(t->document()->findBlockByNumber(3).position());
    t->setTextCursor(c);
    QTest::keyClick(t, Qt::Key_F9);
    QCOMPARE(t->breakpointLines(), (QList<int>{3, 4}));
    QVERIFY(value("m").toInt() > 0);
    // Running again (Continue to the next pass): still locked.
    stops.clear();
    QVERIFY(f.trigger("debugstart"));
    checkLocked("while the program runs");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(stops.wait(Patience));
    QVERIFY(waitEnd("debugstop"));
    // Free again.
    for (const QString& name : otherEntries + debugEntries)
        QVERIFY2(f.entry(name)->isEnabled(), qPrintable(name + " stays disabled"));
    QVERIFY(f.button("Run")->isEnabled());
    QVERIFY(!t->isReadOnly());
    QVERIFY(f.frame->findChild<QWidget*>("Picture2")->isEnabled());
    QVERIFY(!f.frame->findChild<QLabel*>("runningLabel")->isVisible());
    // QTest sends keys to the widget it is given, focused or not, so the typing below would not
    // show a lost focus. It is checked by itself here.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t));
    QTest::keyClicks(t, "z");
    QVERIFY(t->crlfText().contains('z'));
}

QTEST_MAIN(DebugTest)
#include "tst_debug.moc"
