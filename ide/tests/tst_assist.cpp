// The editor's helpers that ask the real compiler (linked into a scratch
// application directory): the error marked while typing and taken away
// after the fix, the answers of the compiler read back.
#include "fakemake.h"
#include "fixture.h"

#include "Assist/completion.h"
#include "Assist/compilerquery.h"
#include "Assist/findinfiles.h"
#include "Assist/folding.h"
#include "Assist/navigator.h"
#include "Assist/resultlist.h"
#include "Documents/documents.h"
#include "Assist/livecheck.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QFile>
#include <QHelpEvent>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include <memory>

// Drives the editor's helpers through a real frame and a real compiler, from a keystroke or menu
// action to what the user sees: wavy marks, status bar, completion list, jumps, result lists and
// folds. The tests that need an outline open text through the scripted dialog and wait until
// LiveCheck is up to date, because completion, navigation and folding work from the outline that
// check delivers. The fixture and the application directory are shared by the tests, but init sets
// them up and cleanup ends them around each one, so no test sees another's documents. A few tests
// need no document: they feed fixed text to the parsers of the compiler's answers or to the rule
// for block closers.
class AssistTest : public QObject {
    Q_OBJECT
    Fixture f;
    // Held by pointer so that init can make a fresh directory for each test and cleanup can drop
    // it once the frame has ended.
    std::unique_ptr<FakeMake> appDir;

    Editor* openDocument(const QString& name, const QByteArray& bytes);
    // Looked up anew on each call, so after another document is shown the result belongs to that
    // one. A test that needs a document in the background has to ask LiveCheck::of with its text
    // widget.
    LiveCheck* live() const { return LiveCheck::of(f.activeText()); }
    // The lines (1-based) that carry the wavy mark of an error.
    QList<int> markedLines() const;
    QString status() const { return f.frame->statusBar()->currentMessage(); }

private slots:
    // Qt Test calls init and cleanup around each test function, and for a test with a _data slot
    // around each of its rows.
    void init();
    void cleanup();

    void parseOutline();
    void parseWords();
    void errorMarkedWhileTypingAndGoneAfterTheFix();
    void olderCheckIsCancelledByANewerEdit();
    void errorLineHasTheTooltip();
    void checkWritesNothingBesideTheSourceOrInTheAppDir();
    void assemblyIsNotChecked();
    void statusBarTellsTheErrorOfTheDocumentInFocus();
    void completionListsForAPrefix_data();
    void completionListsForAPrefix();
    void completionTakenWithEnterOrTabAndUndoneInOneStep();
    void completionOfAnotherDocumentsNames();
    void goToDefinitionAcrossTheProject_data();
    void goToDefinitionAcrossTheProject();
    void ctrlClickGoesToTheDefinition();
    void referencesListedAndEachAJump();
    void findInFilesOfTheProjectAndOfAFolder();
    void foldingRangesOfNestedBlocks();
    void foldingHidesTheInnerLinesAndTheMarginToggles();
    void foldOpensWhenItsBlockIsGone();
    void foldAndNamesBelowAnErrorStayWhileTyping();
    void keepAfterErrorTakesOnlyWhatLiesBelow();
    void closerForALine_data();
    void closerForALine();
    void enterClosesTheBlockAndUndoTakesTheCloserAway();
};

namespace {
const QByteArray declarations =
    "DIM total AS LONG\r\nCONST limit = 10\r\nstart:\r\nDIM grid(10) AS BYTE\r\n"
    "show 1\r\nEND\r\nSUB show(count)\r\n  PRINT STR$(count)\r\nEND SUB\r\n";

// Works on its own copy. Both sides of a comparison go through it, so the order in which the popup
// lists its entries does not matter.
QStringList sorted(QStringList l) {
    l.sort(Qt::CaseInsensitive);
    return l;
}
} // namespace

void AssistTest::init() {
    // The directory and the link to the compiler have to be there before the frame starts, since
    // the checks run the compiler from it.
    appDir = std::make_unique<FakeMake>();
    QVERIFY(QFile::link(QStringLiteral(ORVIK_BIN_DIR "/orvik"), appDir->file(QStringLiteral("orvik"))));
    f.start();
}

void AssistTest::cleanup() {
    // The frame ends before its application directory goes. The verdict comes last because
    // QVERIFY2 returns from the function when it fails, which would skip whatever followed it.
    const QStringList problems = f.finish();
    appDir.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

Editor* AssistTest::openDocument(const QString& name, const QByteArray& bytes) {
    // The file name is queued before the action is triggered: the open dialog takes its answer
    // from the script at once and does not wait for one.
    f.dialogs.fileName(f.writeFile(name, bytes));
    f.trigger(QStringLiteral("open"));
    return f.active();
}

QList<int> AssistTest::markedLines() const {
    QList<int> lines;
    // Extra selections can serve other highlights as well, so the wavy underline picks out the
    // error marks. Block numbers count from 0, lines from 1.
    for (const QTextEdit::ExtraSelection& s : f.activeText()->extraSelections())
        if (s.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            lines << s.cursor.blockNumber() + 1;
    return lines;
}

void AssistTest::parseOutline() {
    // One record a line, its fields parted by tabs. A name has kind, name, line and an optional
    // detail; a block has its kind, first and last line; a use has name and line; an error has
    // line, number and message.
    const Outline o = Outline::parse(QStringLiteral(
        "sub\tshow\t19\tn, m$\nlong\ttotal\t2\nlabel\tstart\t5\nblock\tfor\t6\t10\n"
        "block\tsub\t19\t21\nuse\ttotal\t2\nuse\ttotal\t8\nerror\t12\t6\tObject not defined\n"));
    // Eight records give three names: the blocks, uses and the error go to places of their own.
    QCOMPARE(o.names.size(), 3);
    QCOMPARE(o.names[0].kind, QStringLiteral("sub"));
    QCOMPARE(o.names[0].detail, QStringLiteral("n, m$"));
    QCOMPARE(o.names[0].line, 19);
    // Names are found whatever their case, as BASIC treats them: the record says total, the
    // question TOTAL.
    QVERIFY(o.find(QStringLiteral("TOTAL")));
    QCOMPARE(o.find(QStringLiteral("Start"))->line, 5);
    QVERIFY(!o.find(QStringLiteral("nothing")));
    QCOMPARE(o.blocks.size(), 2);
    QCOMPARE(o.blocks[1].kind, QStringLiteral("sub"));
    QCOMPARE(o.blocks[1].last, 21);
    QCOMPARE(o.uses.size(), 2);
    QCOMPARE(o.uses[1].line, 8);
    QCOMPARE(o.errorLine, 12);
    QCOMPARE(o.errorNumber, 6);
    QCOMPARE(o.errorMessage, QStringLiteral("Object not defined"));
    QCOMPARE(Outline::parse(QString()).errorLine, 0);
}

void AssistTest::parseWords() {
    // Three lines give two words: the one without a tab is dropped, and the CR before the second
    // line's end does not become part of "len".
    const QList<CompilerWord> w =
        CompilerQuery::parseWords(QStringLiteral("statement\tprint\nfunction\tlen\r\nbroken line\n"));
    QCOMPARE(w.size(), 2);
    QCOMPARE(w[1].kind, QStringLiteral("function"));
    QCOMPARE(w[1].word, QStringLiteral("len"));
    // The real compiler's table has the statements and functions.
    bool print = false, mid = false;
    for (const CompilerWord& c : CompilerQuery::words()) {
        print |= c.kind == QLatin1String("statement") && c.word == QLatin1String("print");
        mid |= c.kind == QLatin1String("string-function") && c.word == QLatin1String("mid$");
    }
    QVERIFY(print);
    QVERIFY(mid);
}

void AssistTest::errorMarkedWhileTypingAndGoneAfterTheFix() {
    openDocument(QStringLiteral("err.bas"), "x = 1\r\nIF x = 1 THEN\r\n  PRINT y$\r\nEND IF\r\n");
    QVERIFY(live());
    QTRY_COMPARE_WITH_TIMEOUT(live()->errorLine(), 3, 15000);
    QCOMPARE(markedLines(), QList<int>{3});
    QCOMPARE(live()->errorText(), QStringLiteral("Error 6: Object not defined"));
    // The status bar puts the line in front of the same text that errorText() gives.
    QCOMPARE(status(), QStringLiteral("Line 3: Error 6: Object not defined"));
    // Declaring y$ at the top fixes it; the mark and the message go.
    CodeEdit* t = f.activeText();
    t->setFocus();
    t->moveCursor(QTextCursor::Start);
    QTest::keyClicks(t, QStringLiteral("y$ = \"a\""));
    QTest::keyClick(t, Qt::Key_Return);
    // Waiting for the check to catch up makes sure that the comparisons below look at the answer
    // for the new text and not at a state from before the edit.
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    QCOMPARE(live()->errorLine(), 0);
    QCOMPARE(markedLines(), QList<int>{});
    QCOMPARE(status(), QString());
    // A new error further down is marked at its own line.
    t->moveCursor(QTextCursor::End);
    QTest::keyClicks(t, QStringLiteral("GOTO nowhere"));
    QTRY_COMPARE_WITH_TIMEOUT(live()->errorLine(), 6, 15000);
    QCOMPARE(markedLines(), QList<int>{6});
}

void AssistTest::olderCheckIsCancelledByANewerEdit() {
    openDocument(QStringLiteral("race.bas"), "x = 1\r\n");
    // The first check has to be over before the answers are recorded, or its own answer would be
    // counted among them.
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    t->moveCursor(QTextCursor::End);
    t->insertPlainText(QStringLiteral("PRINT nothing\n"));
    // Every answer that reaches the document, by its error line.
    QList<int> answers;
    // Records the error line at the moment each answer arrives. Looking at the end state alone
    // would miss a wrong answer that was soon replaced by the right one.
    connect(live(), &LiveCheck::outlineChanged, this, [&answers, this] { answers << live()->errorLine(); });
    live()->checkNow();  // a check of the faulty text is under way...
    // No events are processed between starting the check and this undo, so its answer cannot have
    // been handled before the text changes.
    t->undo();  // ...when the faulty line is taken out again
    QCOMPARE(t->crlfText(), QStringLiteral("x = 1\r\n"));
    // The edit alone makes the document out of date, though the text is again the one checked
    // first.
    QVERIFY(!live()->upToDate());
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    QCOMPARE(live()->errorLine(), 0);
    QCOMPARE(markedLines(), QList<int>{});
    // The answer for the faulty text never arrived, not even for a moment.
    QTest::qWait(LiveCheck::Delay);
    // Exactly one answer came, and it was without an error. The faulty text would have added a 2,
    // the line of the PRINT. The wait before this gives a late answer time to show up.
    QCOMPARE(answers, QList<int>{0});
}

void AssistTest::errorLineHasTheTooltip() {
    openDocument(QStringLiteral("tip.bas"), "x = 1\r\nGOTO away\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(live()->errorLine(), 2, 15000);
    CodeEdit* t = f.activeText();
    const QTextBlock second = t->document()->findBlockByNumber(1);
    // cursorRect is in viewport coordinates, which is why the help event is sent to the viewport
    // and not to the editor itself. The global position is what a tooltip is placed by.
    const QPoint inLine = t->cursorRect(QTextCursor(second)).center();
    QHelpEvent help(QEvent::ToolTip, inLine, t->viewport()->mapToGlobal(inLine));
    QCoreApplication::sendEvent(t->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Error 6: Object not defined"));
    const QTextBlock first = t->document()->firstBlock();
    const QPoint other = t->cursorRect(QTextCursor(first)).center();
    QHelpEvent away(QEvent::ToolTip, other, t->viewport()->mapToGlobal(other));
    QCoreApplication::sendEvent(t->viewport(), &away);
    // Qt may take a tooltip down after a short delay, so its going is polled for and not checked
    // at once.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void AssistTest::checkWritesNothingBesideTheSourceOrInTheAppDir() {
    // Listed before the document is opened, so that whatever a check left behind would show as a
    // difference.
    const QStringList appBefore = QDir(appDir->appDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    openDocument(QStringLiteral("clean.bas"), "PRINT undefinedname\r\n");
    // The error has to be there first: it proves that the compiler has run before the directories
    // are looked at.
    QTRY_COMPARE_WITH_TIMEOUT(live()->errorLine(), 1, 15000);
    QCOMPARE(QDir(f.dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("clean.bas")});
    QCOMPARE(QDir(appDir->appDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), appBefore);
    // The check must not save the document or alter the file on disk either.
    QCOMPARE(Fixture::readBytes(f.path(QStringLiteral("clean.bas"))), QByteArray("PRINT undefinedname\r\n"));
}

void AssistTest::statusBarTellsTheErrorOfTheDocumentInFocus() {
    // Kept so that the test can return to this document by its slot after the second one has taken
    // the focus.
    Editor* faulty = openDocument(QStringLiteral("faulty.bas"), "x = 1\r\nGOTO away\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(live()->errorLine(), 2, 15000);
    Editor* clean = openDocument(QStringLiteral("clean.bas"), "x = 1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    // The clean document was checked while in focus: the other's error went.
    QCOMPARE(status(), QString());
    // No edit happens here: changing the document in front is enough to bring its known error back
    // to the status bar.
    f.frame->documents().showDocument(faulty->slot());
    QTRY_COMPARE(status(), QStringLiteral("Line 2: Error 6: Object not defined"));
    f.frame->documents().showDocument(clean->slot());
    QTRY_COMPARE(status(), QString());
    // A message of another command is left alone by a clean check.
    f.frame->statusBar()->showMessage(QStringLiteral("Compiled to x.exe"));
    // An edit that stays free of errors starts another check, whose clean result must clear only a
    // message the check itself had put there.
    f.activeText()->insertPlainText(QStringLiteral("y = 2\n"));
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    QCOMPARE(status(), QStringLiteral("Compiled to x.exe"));
}

void AssistTest::assemblyIsNotChecked() {
    // The second line would be an error in a BASIC document, so a check made by mistake would
    // leave a mark.
    openDocument(QStringLiteral("lib.asm"), "mov eax, 1\r\nPRINT undefinedname\r\n");
    // Something that must not happen cannot be polled for. Three times the delay gives a check
    // ample time to start, and upToDate() staying false shows that no answer came.
    QTest::qWait(LiveCheck::Delay * 3);
    QVERIFY(!live()->upToDate());
    QCOMPARE(markedLines(), QList<int>{});
}

void AssistTest::completionListsForAPrefix_data() {
    // The column shown holds the entries as the popup displays them: words of the language in
    // capitals, a name followed by four blanks and its kind, a SUB followed by its parameters in
    // parentheses.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a long and a word") << "to" << QStringList{"TO", "total    long"};
    QTest::newRow("a SUB with its parameters, a statement") << "s"
        << QStringList{"SCREEN", "SELECT", "SETCLIP", "SETCOL", "SETSTRING", "SETTRANSCOLOR",
                       "SEEK", "SETVECT", "SETVOFFS", "SGN", "SHELL", "SHL", "show (count)", "SLEEP",
                       "SPACE$", "start    label", "STEP", "STR$", "STRING$", "SUB"};
    // The prefix is matched without regard to case, and the entry keeps the spelling of the
    // declaration.
    QTest::newRow("a constant, in any case") << "LIM" << QStringList{"limit    const"};
    QTest::newRow("an array and a parameter") << "c" << QStringList{"CASE", "CHDIR", "CHR$",
        "CLEARKEYBUFFER", "CLOSE", "CLS", "COLOR", "COMMAND$", "CONST", "count    long"};
    QTest::newRow("grid") << "gr" << QStringList{"grid    array"};
    // With nothing to offer the list is empty, and the test then expects the popup to stay closed.
    QTest::newRow("nothing") << "qqq" << QStringList{};
}

void AssistTest::completionListsForAPrefix() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    openDocument(QStringLiteral("names.bas"), declarations);
    // The names come from the outline, so the list would lack total, limit and the others if it
    // were asked for before the first check had ended.
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    t->setFocus();
    t->moveCursor(QTextCursor::End);
    t->insertPlainText(typed);
    // Most prefixes here are shorter than the three letters that open the list by themselves, so
    // the shortcut has to ask for it.
    QTest::keyClick(t, Qt::Key_Space, Qt::ControlModifier);
    Completion* c = Completion::of(t);
    QVERIFY(c);
    QCOMPARE(sorted(c->shown()), sorted(shown));
    QCOMPARE(c->completer()->popup()->isVisible(), !shown.isEmpty());
    // Ctrl+Space wrote no blank.
    QVERIFY(t->crlfText().endsWith(typed));
}

void AssistTest::completionTakenWithEnterOrTabAndUndoneInOneStep() {
    openDocument(QStringLiteral("take.bas"), declarations);
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    Completion* c = Completion::of(t);
    t->setFocus();
    t->moveCursor(QTextCursor::End);
    // Three letters open the list by themselves.
    QTest::keyClicks(t, QStringLiteral("sho"));
    QTRY_VERIFY(c->completer()->popup()->isVisible());
    // Only one entry fits "sho". That matters below, where Return must have a single possible
    // result.
    QCOMPARE(c->shown(), QStringList{"show (count)"});
    QTest::keyClick(t, Qt::Key_Return);
    QVERIFY(!c->completer()->popup()->isVisible());
    // The entry reads "show (count)" but only the name goes into the text, and Return adds no line
    // break while the list is open.
    QVERIFY2(t->crlfText().endsWith("END SUB\r\nshow"), qPrintable(t->crlfText().right(20)));
    t->undo();
    // One undo brings back the letters as typed. Had the replacement been several steps, part of
    // the word would be missing here.
    QVERIFY(t->crlfText().endsWith("END SUB\r\nsho"));
    // Tab takes the entry too; two letters alone do not open the list.
    QTest::keyClick(t, Qt::Key_Return);
    QTest::keyClicks(t, QStringLiteral("li"));
    // A short wait gives a list that opens too early the chance to do so before its absence is
    // checked.
    QTest::qWait(50);
    QVERIFY(!c->completer()->popup()->isVisible());
    QTest::keyClicks(t, QStringLiteral("m"));
    // On failure the message tells the prefix, the entries offered and the end of the text, which
    // is what is needed to see why no list came.
    QTRY_VERIFY2(c->completer()->popup()->isVisible(), qPrintable(c->prefix() + "|" + c->shown().join(',') + "|" + t->crlfText().right(30)));
    QTest::keyClick(t, Qt::Key_Tab);
    QVERIFY(t->crlfText().endsWith("\r\nlimit"));
    // Escape closes the list and leaves the letters.
    QTest::keyClicks(t, QStringLiteral(" = tot"));
    QTRY_VERIFY(c->completer()->popup()->isVisible());
    QTest::keyClick(t, Qt::Key_Escape);
    QVERIFY(!c->completer()->popup()->isVisible());
    QVERIFY(t->crlfText().endsWith("\r\nlimit = tot"));
}

void AssistTest::completionOfAnotherDocumentsNames() {
    // Stays open behind main.bas. No project is loaded, so being open is enough for its names to
    // be offered.
    openDocument(QStringLiteral("lib.bas"), "DIM shared_total AS LONG\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    openDocument(QStringLiteral("main.bas"), "x = 1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    t->moveCursor(QTextCursor::End);
    t->insertPlainText(QStringLiteral("shared"));
    // Opens the list directly and not by a key; the result tells whether there was something to
    // show.
    QVERIFY(Completion::of(t)->open());
    QCOMPARE(Completion::of(t)->shown(), QStringList{"shared_total    long"});
}

namespace {
const QByteArray libSource = "counter = 0\r\nDIM v AS LONG\r\nEND\r\nSUB addup(v)\r\n"
                             "  counter = counter + v\r\nEND SUB\r\n";
const QByteArray mainSource = "DIM limit AS LONG\r\nlimit = 3\r\nagain:\r\nlimit = limit - 1\r\n"
                              "IF limit > 0 THEN GOTO again\r\naddup 2\r\n";
} // namespace

// A project of main.bas and lib.bas, loaded, both outlines there; main.bas shown.
static void loadTwoFileProject(Fixture& f) {
    const QString lib = f.writeFile(QStringLiteral("lib.bas"), libSource);
    const QString main = f.writeFile(QStringLiteral("main.bas"), mainSource);
    // main.bas is named before lib.bas and so comes first in the slots, an order that the search
    // through the project relies on.
    const QString ovp = f.writeFile(QStringLiteral("p.ovp"),
        ("Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" + main + "\r\n" + lib +
         "\r\n[Assembly Files]\r\n").toLatin1());
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger(QStringLiteral("lproject")));
    for (const QString& file : {lib, main}) {
        Editor* e = f.editorCaptioned(file);
        QVERIFY2(e, qPrintable(file));
        // Asked through the editor's own text, because live() would only see the document in
        // front. Jumps from main.bas into lib.bas need both outlines.
        QTRY_VERIFY_WITH_TIMEOUT(LiveCheck::of(e->text())->upToDate(), 15000);
    }
    // The callers take activeText() as main.bas, whichever file the loading left in front.
    f.frame->documents().showDocument(f.editorCaptioned(main)->slot());
}

// Puts the caret on the first letter of the column-th character of line.
static void caretAt(CodeEdit* t, int line, int column) {
    // Line and column count from 1 while blocks and cursor moves count from 0, so column 1 means
    // no move at all. A column beyond the end of the line would carry the caret into the next one.
    QTextCursor c(t->document()->findBlockByNumber(line - 1));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
    t->setTextCursor(c);
}

static int caretLine(CodeEdit* t) { return t->textCursor().blockNumber() + 1; }

void AssistTest::goToDefinitionAcrossTheProject_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("target");
    // Column 3 lies inside the word, between the two letters d of addup: the caret need not be at
    // the start of a name.
    QTest::newRow("a SUB of the other file") << 6 << 3 << "addup" << "lib.bas" << 4;
    QTest::newRow("a label, from its GOTO") << 5 << 27 << "again" << "main.bas" << 3;
    QTest::newRow("a DIM, caret at the name's end") << 4 << 14 << "limit" << "main.bas" << 1;
}

void AssistTest::goToDefinitionAcrossTheProject() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(int, target);
    loadTwoFileProject(f);
    CodeEdit* t = f.activeText();
    QCOMPARE(f.active()->caption(), f.path("main.bas"));
    caretAt(t, line, column);
    // Checked before the jump, so that a wrong position in the row shows up here and not as a
    // wrong target.
    QCOMPARE(Navigator::of(t)->nameAtCaret(), name);
    QTest::keyClick(t, Qt::Key_F12);
    QTRY_COMPARE(f.active()->caption(), f.path(file));
    QCOMPARE(caretLine(f.activeText()), target);
    // The text is unchanged: F12 typed nothing.
    QCOMPARE(Fixture::readBytes(f.path("main.bas")), mainSource);
    // The file alone would not show an unsaved change, so the text in the editor is compared as
    // well.
    QCOMPARE(f.editorCaptioned(f.path("main.bas"))->text()->crlfText().toLatin1(), mainSource);
}

void AssistTest::ctrlClickGoesToTheDefinition() {
    loadTwoFileProject(f);
    CodeEdit* t = f.activeText();
    QTextCursor c(t->document()->findBlockByNumber(5));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    const QPoint at = t->cursorRect(c).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QTRY_COMPARE(f.active()->caption(), f.path("lib.bas"));
    QCOMPARE(caretLine(f.activeText()), 4);
    // A click without Ctrl only moves the caret.
    CodeEdit* lib = f.activeText();
    const QPoint first = lib->cursorRect(QTextCursor(lib->document()->firstBlock())).center();
    QTest::mouseClick(lib->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QCOMPARE(f.active()->caption(), f.path("lib.bas"));
    QCOMPARE(caretLine(lib), 1);
}

void AssistTest::referencesListedAndEachAJump() {
    loadTwoFileProject(f);
    CodeEdit* t = f.activeText();
    caretAt(t, 4, 1);
    QTest::keyClick(t, Qt::Key_F12, Qt::ShiftModifier);
    // Found by its object name. The same widget is filled again by the later requests, so the
    // pointer serves for the whole test.
    auto* w = f.frame->findChild<ResultList*>(QStringLiteral("References"));
    QVERIFY(w);
    QVERIFY(w->isVisible());
    const QString main = f.path("main.bas");
    QStringList rows;
    for (int i = 0; i < w->list()->count(); ++i)
        rows << w->list()->item(i)->text();
    QCOMPARE(rows, (QStringList{main + "(1): DIM limit AS LONG", main + "(2): limit = 3",
                                main + "(4): limit = limit - 1",
                                main + "(5): IF limit > 0 THEN GOTO again"}));
    // A name of the other file lists its lines there; a line jumps to its use.
    caretAt(t, 6, 1);
    QTest::keyClick(t, Qt::Key_F12, Qt::ShiftModifier);
    const QString lib = f.path("lib.bas");
    QCOMPARE(w->list()->count(), 1);
    QCOMPARE(w->list()->item(0)->text(), lib + "(4): SUB addup(v)");
    caretAt(t, 1, 5);
    QTest::keyClick(t, Qt::Key_F12, Qt::ShiftModifier);  // "limit" again
    QCOMPARE(w->list()->count(), 4);
    emit w->list()->itemActivated(w->list()->item(2));
    QCOMPARE(f.active()->caption(), main);
    QCOMPARE(caretLine(f.activeText()), 4);
}

void AssistTest::findInFilesOfTheProjectAndOfAFolder() {
    loadTwoFileProject(f);
    // Written after the project was loaded and not opened, so only the search through the folder
    // can find it. It has the name in capitals to show that case is ignored there too.
    f.writeFile(QStringLiteral("other.bas"), "' not open\r\nADDUP 7\r\n");
    f.writeFile(QStringLiteral("notes.txt"), "addup\r\n");
    QTest::keyClick(f.activeText(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    auto* w = f.frame->findChild<FindInFiles*>(QStringLiteral("FindInFiles"));
    QVERIFY(w);
    QVERIFY(w->isVisible());
    const QString main = f.path("main.bas"), lib = f.path("lib.bas");
    // Reads the list afresh on each call, as the searches below fill the same widget again.
    auto rows = [w] {
        QStringList r;
        for (int i = 0; i < w->list()->count(); ++i)
            r << w->list()->item(i)->text();
        return r;
    };
    // The project: the open documents, in the order of their slots.
    w->textField()->setText(QStringLiteral("AddUp"));
    // This first search goes through the button to test that it is connected; the later ones call
    // find() directly.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("find")), Qt::LeftButton);
    QCOMPARE(rows(), (QStringList{main + "(6): addup 2", lib + "(4): SUB addup(v)"}));
    // A folder: its source files, open or not, by name; other files are not searched.
    w->folderField()->setText(f.dir->path());
    w->find();
    const QString other = f.path("other.bas");
    // Here lib.bas comes before main.bas, the other way round than in the project search.
    // notes.txt holds the word too but is not a source file.
    QCOMPARE(rows(), (QStringList{lib + "(4): SUB addup(v)", main + "(6): addup 2", other + "(2): ADDUP 7"}));
    // An unsaved change counts, and a jump opens a file that was not open.
    CodeEdit* libText = f.editorCaptioned(lib)->text();
    libText->moveCursor(QTextCursor::End);
    libText->insertPlainText(QStringLiteral("' addup is done\n"));
    w->find();
    QCOMPARE(rows().size(), 4);
    QCOMPARE(rows()[1], lib + "(7): ' addup is done");
    // Rows count from 0: after two of lib.bas and one of main.bas, row 3 is the line in other.bas.
    w->jump(3);
    QCOMPARE(f.active()->caption(), other);
    QCOMPARE(caretLine(f.activeText()), 2);
    // Nothing found, and an empty text, list nothing.
    w->textField()->setText(QStringLiteral("no such text"));
    w->find();
    QCOMPARE(rows(), QStringList{});
    QVERIFY(FindInFiles::search(f.frame->documents(), QString(), QString()).isEmpty());
}

namespace {
// Four tests use these line numbers for their folds and ranges. A line added or taken out here
// shifts the numbers in each of them.
const QByteArray nested =
    "x = 1\r\n"                 // 1
    "show 2\r\n"                // 2
    "DO WHILE x < 3\r\n"        // 3
    "  FOR i = 1 TO 2\r\n"      // 4
    "    IF i = 2 THEN\r\n"     // 5
    "      x = x + 1\r\n"       // 6
    "    END IF\r\n"            // 7
    "  NEXT\r\n"                // 8
    "LOOP\r\n"                  // 9
    "SELECT CASE x\r\n"         // 10
    "CASE 3\r\n"                // 11
    "  x = 0\r\n"               // 12
    "END SELECT\r\n"            // 13
    "asm\r\n"                   // 14
    " nop\r\n"                  // 15
    "end asm\r\n"               // 16
    "END\r\n"                   // 17
    "SUB show(n)\r\n"           // 18
    "  IF n = 2 THEN x = 0\r\n" // 19
    "  PRINT STR$(n)\r\n"       // 20
    "END SUB\r\n";              // 21

// One string such as "do 3-9, for 4-8" checks kinds, ranges and order in a single comparison and
// is easy to read when it fails.
QString blocksText(const QList<OutlineBlock>& blocks) {
    QStringList l;
    for (const OutlineBlock& b : blocks)
        l << QStringLiteral("%1 %2-%3").arg(b.kind).arg(b.first).arg(b.last);
    return l.join(QLatin1String(", "));
}

QList<int> hiddenLines(CodeEdit* t) {
    QList<int> lines;
    // Folding hides text blocks without removing them, so walking through the document still meets
    // the hidden ones.
    for (QTextBlock b = t->document()->begin(); b.isValid(); b = b.next())
        if (!b.isVisible())
            lines << b.blockNumber() + 1;
    return lines;
}
} // namespace

void AssistTest::foldingRangesOfNestedBlocks() {
    openDocument(QStringLiteral("nested.bas"), nested);
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    // The compiler stops at an error, so only a text without one gives the ranges of the whole
    // document.
    QCOMPARE(live()->errorLine(), 0);
    Folding* fold = Folding::of(f.activeText());
    QVERIFY(fold);
    // The single-line IF of line 19 is no block; the CASE's IF (11-13) is
    // one, a line shorter than its SELECT.
    QCOMPARE(blocksText(fold->foldable()),
             QStringLiteral("do 3-9, for 4-8, if 5-7, select 10-13, if 11-13, asm 14-16, sub 18-21"));
}

void AssistTest::foldingHidesTheInnerLinesAndTheMarginToggles() {
    openDocument(QStringLiteral("nested.bas"), nested);
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    Folding* fold = Folding::of(t);
    // The FOR block runs from 4 to 8, yet only 5 to 7 vanish: its first and last line stay in
    // view.
    QVERIFY(fold->toggle(4));
    QVERIFY(fold->isFolded(4));
    QCOMPARE(hiddenLines(t), (QList<int>{5, 6, 7}));
    // A nested fold inside a folded one, then the outer DO.
    QVERIFY(fold->toggle(3));
    QCOMPARE(hiddenLines(t), (QList<int>{4, 5, 6, 7, 8}));
    QVERIFY(fold->toggle(3));
    // Opening the DO block leaves the FOR inside it folded, so a fold remembers its state while an
    // outer one covers it.
    QCOMPARE(hiddenLines(t), (QList<int>{5, 6, 7}));
    QVERIFY(!fold->toggle(6));  // no block begins there
    // A click on the SUB's mark in the margin folds it, a second one opens it.
    auto* margin = static_cast<FoldMargin*>(fold->margin());
    QVERIFY(margin->isVisible());
    QVERIFY(margin->x() >= t->lineNumberAreaWidth());
    const int top = margin->topOf(18);
    QVERIFY(top >= 0);
    // Half the height of the font below the top of the line hits the middle of the mark.
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, QPoint(5, top + t->fontMetrics().height() / 2));
    QCOMPARE(hiddenLines(t), (QList<int>{5, 6, 7, 19, 20}));
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, QPoint(5, top + t->fontMetrics().height() / 2));
    QCOMPARE(hiddenLines(t), (QList<int>{5, 6, 7}));
    // The text is untouched by folding.
    QCOMPARE(t->crlfText().toLatin1(), nested);
}

void AssistTest::foldOpensWhenItsBlockIsGone() {
    openDocument(QStringLiteral("nested.bas"), nested);
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    Folding* fold = Folding::of(t);
    QVERIFY(fold->toggle(14));
    QVERIFY(fold->toggle(18));
    QCOMPARE(hiddenLines(t), (QList<int>{15, 19, 20}));
    // The ASM block becomes two plain lines: its fold goes, the SUB's stays.
    QTextCursor c(t->document()->findBlockByNumber(13));
    c.select(QTextCursor::LineUnderCursor);
    c.insertText(QStringLiteral("x = 5"));
    c = QTextCursor(t->document()->findBlockByNumber(15));
    c.select(QTextCursor::LineUnderCursor);
    c.insertText(QStringLiteral("x = 6"));
    // This is the line the fold had hidden. It is replaced last, after both lines that enclosed
    // it.
    c = QTextCursor(t->document()->findBlockByNumber(14));
    c.select(QTextCursor::LineUnderCursor);
    c.insertText(QStringLiteral("x = 7"));
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    QCOMPARE(live()->errorLine(), 0);
    QVERIFY(!fold->isFolded(14));
    QCOMPARE(hiddenLines(t), (QList<int>{19, 20}));
}

void AssistTest::foldAndNamesBelowAnErrorStayWhileTyping() {
    openDocument(QStringLiteral("nested.bas"), nested);
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    Folding* fold = Folding::of(t);
    QVERIFY(fold->toggle(18));
    QCOMPARE(hiddenLines(t), (QList<int>{19, 20}));
    // A faulty line typed at the top: the compiler stops there.
    QTextCursor c(t->document());
    // The line break makes this a line of its own, so the whole earlier text moves down by one.
    c.insertText(QStringLiteral("PRINT nothing$\n"));
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    QCOMPARE(live()->errorLine(), 1);
    // The SUB, one line further down now, stays folded; its names and the
    // blocks below the error are still known.
    QVERIFY(fold->isFolded(19));
    // The fold went from 18 to 19 with its line, and the hidden lines from 19 and 20 to 20 and 21.
    QCOMPARE(hiddenLines(t), (QList<int>{20, 21}));
    QCOMPARE(blocksText(fold->foldable()),
             QStringLiteral("do 4-10, for 5-9, if 6-8, select 11-14, if 12-14, asm 15-17, sub 19-22"));
    QVERIFY(live()->outline().find(QStringLiteral("x")));
    QCOMPARE(live()->outline().find(QStringLiteral("i"))->line, 5);
    // The fault taken out again: the fold is back on line 18.
    t->undo();
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    QCOMPARE(live()->errorLine(), 0);
    QVERIFY(fold->isFolded(18));
    QCOMPARE(hiddenLines(t), (QList<int>{19, 20}));
    QCOMPARE(live()->outline().find(QStringLiteral("i"))->line, 4);
}

void AssistTest::keepAfterErrorTakesOnlyWhatLiesBelow() {
    // The outline of the text before the edit, with names, blocks and uses on both sides of the
    // place where the error will be.
    const Outline older = Outline::parse(QStringLiteral(
        "sub\tshow\t9\tn\nlong\ta\t1\nlong\tb\t6\nlong\tc\t8\nblock\tfor\t2\t4\n"
        "block\tsub\t9\t11\nuse\ta\t1\nuse\tc\t8\n"));
    Outline fresh = Outline::parse(QStringLiteral(
        "sub\tshow\t10\tn\nlong\ta\t1\nuse\ta\t1\nerror\t3\t6\tObject not defined\n"));
    // The lines taken over move down by one: b from 6 to 7, c from 8 to 9. What the fresh outline
    // knows already, show and a, is not added a second time.
    fresh.keepAfterError(older, 1);  // one line was added above line 3
    QStringList names;
    for (const OutlineName& n : fresh.names)
        names << QStringLiteral("%1 %2").arg(n.name).arg(n.line);
    QCOMPARE(names, (QStringList{"show 10", "a 1", "b 7", "c 9"}));
    // The SUB of 9-11 becomes 10-12. The FOR of 2-4 would become 3-5 and so begin at the error
    // line, not below it, and is left out.
    QCOMPARE(blocksText(fresh.blocks), QStringLiteral("sub 10-12"));
    QCOMPARE(fresh.uses.size(), 2);
    // The fresh outline's own use of a comes first, the ones taken over follow it.
    QCOMPARE(fresh.uses[1].key, QStringLiteral("c"));
    QCOMPARE(fresh.uses[1].line, 9);
    // Without an error nothing is taken over.
    Outline clean = Outline::parse(QStringLiteral("long\ta\t1\n"));
    // With no error the fresh outline is complete. The older names are then really gone from the
    // text and must not come back.
    clean.keepAfterError(older, 0);
    QCOMPARE(clean.names.size(), 1);
}

void AssistTest::closerForALine_data() {
    QTest::addColumn<QString>("line");
    // An empty closer means that the line opens no block.
    QTest::addColumn<QString>("closer");
    QTest::newRow("IF THEN") << "IF x = 1 THEN" << "END IF";
    QTest::newRow("if then, lower case, comment") << "  if x = 1 then ' test" << "END IF";
    // A statement after THEN completes the IF in its own line, so there is nothing to close.
    QTest::newRow("single-line IF") << "IF x = 1 THEN PRINT \"a\"" << "";
    // The closer is given without the indentation of the line; that is added when Enter puts it
    // into the text.
    QTest::newRow("FOR") << "  FOR i = 1 TO 3" << "NEXT";
    QTest::newRow("DO") << "DO WHILE x < 3" << "LOOP";
    QTest::newRow("SELECT CASE") << "SELECT CASE x" << "END SELECT";
    QTest::newRow("SELECT alone") << "SELECT x" << "";
    QTest::newRow("SUB") << "SUB show (n)" << "END SUB";
    QTest::newRow("ASM") << "asm" << "END ASM";
    // The line begins with the letters of FOR, but only a whole word opens a block.
    QTest::newRow("assignment") << "format = 1" << "";
    QTest::newRow("comment") << "' IF x THEN" << "";
    QTest::newRow("empty") << "" << "";
}

void AssistTest::closerForALine() {
    QFETCH(QString, line);
    QFETCH(QString, closer);
    // A plain function of the line's text: neither a document nor an answer of the compiler is
    // involved.
    QCOMPARE(Folding::closerFor(line), closer);
}

void AssistTest::enterClosesTheBlockAndUndoTakesTheCloserAway() {
    openDocument(QStringLiteral("close.bas"), "x = 1\r\n");
    CodeEdit* t = f.activeText();
    t->setFocus();
    t->moveCursor(QTextCursor::End);
    QTest::keyClicks(t, QStringLiteral("IF x = 1 THEN"));
    QTest::keyClick(t, Qt::Key_Escape);  // no completion list in the way
    QTest::keyClick(t, Qt::Key_Return);
    // One key gives two lines: an empty one for the caret and the closer below it.
    QCOMPARE(t->crlfText(), QStringLiteral("x = 1\r\nIF x = 1 THEN\r\n\r\nEND IF"));
    QCOMPARE(t->textCursor().blockNumber(), 2);
    QTest::keyClicks(t, QStringLiteral("  x = 2"));
    QCOMPARE(t->crlfText(), QStringLiteral("x = 1\r\nIF x = 1 THEN\r\n  x = 2\r\nEND IF"));
    // Enter again inside the block, after a line opening nothing: no closer.
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(t->crlfText(), QStringLiteral("x = 1\r\nIF x = 1 THEN\r\n  x = 2\r\n\r\nEND IF"));
    // An indented FOR gets its NEXT at its indentation; undo takes the NEXT only.
    QTest::keyClicks(t, QStringLiteral("  FOR i = 1 TO 3"));
    QTest::keyClick(t, Qt::Key_Escape);
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(t->crlfText(),
             QStringLiteral("x = 1\r\nIF x = 1 THEN\r\n  x = 2\r\n  FOR i = 1 TO 3\r\n\r\n  NEXT\r\nEND IF"));
    // The closer is an undo step of its own. A user who does not want it loses neither the line
    // break nor the FOR.
    t->undo();
    QCOMPARE(t->crlfText(),
             QStringLiteral("x = 1\r\nIF x = 1 THEN\r\n  x = 2\r\n  FOR i = 1 TO 3\r\n\r\nEND IF"));
    // A block closed already gets no second closer.
    QTextCursor c(t->document()->findBlockByNumber(1));
    // Back to the end of the IF, whose END IF is already there further down. The FOR inside has
    // lost its NEXT by now, and the IF must count as closed all the same.
    c.movePosition(QTextCursor::EndOfBlock);
    t->setTextCursor(c);
    QTest::keyClick(t, Qt::Key_Return);
    // Only an empty line was added after the IF; there is still a single END IF.
    QCOMPARE(t->crlfText(),
             QStringLiteral("x = 1\r\nIF x = 1 THEN\r\n\r\n  x = 2\r\n  FOR i = 1 TO 3\r\n\r\nEND IF"));
}

// Supplies a main with a QApplication that runs the private slots as tests. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(AssistTest)
#include "tst_assist.moc"
