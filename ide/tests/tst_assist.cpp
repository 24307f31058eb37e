// The editor's helpers that ask the real compiler (linked into a scratch
// application directory): the error marked while typing and taken away
// after the fix, the answers of the compiler read back.
#include "fakemake.h"
#include "fixture.h"

#include "Assist/completion.h"
#include "Assist/compilerquery.h"
#include "Assist/livecheck.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include <memory>

class AssistTest : public QObject {
    Q_OBJECT
    Fixture f;
    std::unique_ptr<FakeMake> appDir;

    Editor* openDocument(const QString& name, const QByteArray& bytes);
    LiveCheck* live() const { return LiveCheck::of(f.activeText()); }
    // The lines (1-based) that carry the wavy mark of an error.
    QList<int> markedLines() const;
    QString status() const { return f.frame->statusBar()->currentMessage(); }

private slots:
    void init();
    void cleanup();

    void parseOutline();
    void parseWords();
    void errorMarkedWhileTypingAndGoneAfterTheFix();
    void olderCheckIsCancelledByANewerEdit();
    void errorLineHasTheTooltip();
    void checkWritesNothingBesideTheSourceOrInTheAppDir();
    void assemblyIsNotChecked();
    void completionListsForAPrefix_data();
    void completionListsForAPrefix();
    void completionTakenWithEnterOrTabAndUndoneInOneStep();
    void completionOfAnotherDocumentsNames();
};

namespace {
const QByteArray declarations =
    "DIM total AS LONG\r\nCONST limit = 10\r\nstart:\r\nDIM grid(10) AS BYTE\r\n"
    "show 1\r\nEND\r\nSUB show(count)\r\n  PRINT STR$(count)\r\nEND SUB\r\n";

QStringList sorted(QStringList l) {
    l.sort(Qt::CaseInsensitive);
    return l;
}
} // namespace

void AssistTest::init() {
    appDir = std::make_unique<FakeMake>();
    QVERIFY(QFile::link(QStringLiteral(ORVIK_BIN_DIR "/orvik"), appDir->file(QStringLiteral("orvik"))));
    f.start();
}

void AssistTest::cleanup() {
    const QStringList problems = f.finish();
    appDir.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

Editor* AssistTest::openDocument(const QString& name, const QByteArray& bytes) {
    f.dialogs.fileName(f.writeFile(name, bytes));
    f.trigger(QStringLiteral("open"));
    return f.active();
}

QList<int> AssistTest::markedLines() const {
    QList<int> lines;
    for (const QTextEdit::ExtraSelection& s : f.activeText()->extraSelections())
        if (s.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            lines << s.cursor.blockNumber() + 1;
    return lines;
}

void AssistTest::parseOutline() {
    const Outline o = Outline::parse(QStringLiteral(
        "sub\tshow\t19\tn, m$\nlong\ttotal\t2\nlabel\tstart\t5\nblock\tfor\t6\t10\n"
        "block\tsub\t19\t21\nuse\ttotal\t2\nuse\ttotal\t8\nerror\t12\t6\tObject not defined\n"));
    QCOMPARE(o.names.size(), 3);
    QCOMPARE(o.names[0].kind, QStringLiteral("sub"));
    QCOMPARE(o.names[0].detail, QStringLiteral("n, m$"));
    QCOMPARE(o.names[0].line, 19);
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
    QCOMPARE(status(), QStringLiteral("Line 3: Error 6: Object not defined"));
    // Declaring y$ at the top fixes it; the mark and the message go.
    CodeEdit* t = f.activeText();
    t->setFocus();
    t->moveCursor(QTextCursor::Start);
    QTest::keyClicks(t, QStringLiteral("y$ = \"a\""));
    QTest::keyClick(t, Qt::Key_Return);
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
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    t->moveCursor(QTextCursor::End);
    t->insertPlainText(QStringLiteral("PRINT nothing\n"));
    live()->checkNow();  // a check of the faulty text is under way...
    t->undo();  // ...when the faulty line is taken out again
    QCOMPARE(t->crlfText(), QStringLiteral("x = 1\r\n"));
    QVERIFY(!live()->upToDate());
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    QCOMPARE(live()->errorLine(), 0);
    QCOMPARE(markedLines(), QList<int>{});
}

void AssistTest::errorLineHasTheTooltip() {
    openDocument(QStringLiteral("tip.bas"), "x = 1\r\nGOTO away\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(live()->errorLine(), 2, 15000);
    CodeEdit* t = f.activeText();
    const QTextBlock second = t->document()->findBlockByNumber(1);
    const QPoint inLine = t->cursorRect(QTextCursor(second)).center();
    QHelpEvent help(QEvent::ToolTip, inLine, t->viewport()->mapToGlobal(inLine));
    QCoreApplication::sendEvent(t->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Error 6: Object not defined"));
    const QTextBlock first = t->document()->firstBlock();
    const QPoint other = t->cursorRect(QTextCursor(first)).center();
    QHelpEvent away(QEvent::ToolTip, other, t->viewport()->mapToGlobal(other));
    QCoreApplication::sendEvent(t->viewport(), &away);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void AssistTest::checkWritesNothingBesideTheSourceOrInTheAppDir() {
    const QStringList appBefore = QDir(appDir->appDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    openDocument(QStringLiteral("clean.bas"), "PRINT undefinedname\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(live()->errorLine(), 1, 15000);
    QCOMPARE(QDir(f.dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("clean.bas")});
    QCOMPARE(QDir(appDir->appDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), appBefore);
    QCOMPARE(Fixture::readBytes(f.path(QStringLiteral("clean.bas"))), QByteArray("PRINT undefinedname\r\n"));
}

void AssistTest::assemblyIsNotChecked() {
    openDocument(QStringLiteral("lib.asm"), "mov eax, 1\r\nPRINT undefinedname\r\n");
    QTest::qWait(LiveCheck::Delay * 3);
    QVERIFY(!live()->upToDate());
    QCOMPARE(markedLines(), QList<int>{});
}

void AssistTest::completionListsForAPrefix_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a long and a word") << "to" << QStringList{"TO", "total    long"};
    QTest::newRow("a SUB with its parameters, a statement") << "s"
        << QStringList{"SCREEN", "SELECT", "SETCLIP", "SETCOL", "SETSTRING", "SETTRANSCOLOR",
                       "SEEK", "SETVECT", "SETVOFFS", "SGN", "SHELL", "SHL", "show (count)", "SLEEP",
                       "SPACE$", "start    label", "STEP", "STR$", "STRING$", "SUB"};
    QTest::newRow("a constant, in any case") << "LIM" << QStringList{"limit    const"};
    QTest::newRow("an array and a parameter") << "c" << QStringList{"CASE", "CHDIR", "CHR$",
        "CLEARKEYBUFFER", "CLOSE", "CLS", "COLOR", "COMMAND$", "CONST", "count    long"};
    QTest::newRow("grid") << "gr" << QStringList{"grid    array"};
    QTest::newRow("nothing") << "qqq" << QStringList{};
}

void AssistTest::completionListsForAPrefix() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    openDocument(QStringLiteral("names.bas"), declarations);
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    t->setFocus();
    t->moveCursor(QTextCursor::End);
    t->insertPlainText(typed);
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
    QCOMPARE(c->shown(), QStringList{"show (count)"});
    QTest::keyClick(t, Qt::Key_Return);
    QVERIFY(!c->completer()->popup()->isVisible());
    QVERIFY2(t->crlfText().endsWith("END SUB\r\nshow"), qPrintable(t->crlfText().right(20)));
    t->undo();
    QVERIFY(t->crlfText().endsWith("END SUB\r\nsho"));
    // Tab takes the entry too; two letters alone do not open the list.
    QTest::keyClick(t, Qt::Key_Return);
    QTest::keyClicks(t, QStringLiteral("li"));
    QTest::qWait(50);
    QVERIFY(!c->completer()->popup()->isVisible());
    QTest::keyClicks(t, QStringLiteral("m"));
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
    openDocument(QStringLiteral("lib.bas"), "DIM shared_total AS LONG\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    openDocument(QStringLiteral("main.bas"), "x = 1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(live()->upToDate(), 15000);
    CodeEdit* t = f.activeText();
    t->moveCursor(QTextCursor::End);
    t->insertPlainText(QStringLiteral("shared"));
    QVERIFY(Completion::of(t)->open());
    QCOMPARE(Completion::of(t)->shown(), QStringList{"shared_total    long"});
}

QTEST_MAIN(AssistTest)
#include "tst_assist.moc"
