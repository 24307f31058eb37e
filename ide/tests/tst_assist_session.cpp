// A typed session under a real X server with a window manager (run through
// withwm.sh): keys go through the X server (xdotool) into a document with
// the real compiler beside the editor; the error mark appears and goes,
// Ctrl+Space opens the completion list, F12 jumps to a SUB, a click in the
// margin folds it. Each step leaves
// a picture of the screen in pictures/ beside the test.
#include "Assist/completion.h"
#include "Assist/folding.h"
#include "Assist/livecheck.h"
#include "Build/appdir.h"
#include "Dialogs/qtdialogservice.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {
void xdo(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }
} // namespace

class AssistSessionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir, appDir;
    std::unique_ptr<QtDialogService> dialogs;
    std::unique_ptr<MainFrame> frame;
    int picture = 0;

    void snap(const QString& step) {
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/pictures");
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/pictures/ov_assist_%2_%3.png")
                .arg(QCoreApplication::applicationDirPath())
                .arg(++picture, 2, 10, QLatin1Char('0'))
                .arg(step));
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run through withwm.sh)");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("xdotool is not installed");
        QDir pictures(QCoreApplication::applicationDirPath() + "/pictures");
        for (const QString& old : pictures.entryList({"ov_assist_*.png"}))
            pictures.remove(old);
        // The compiler beside the editor, in an application directory of the test's own.
        appDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::link(QStringLiteral(ORVIK_BIN_DIR "/orvik"), appDir->filePath("orvik")));
        AppDir::setOverride(appDir->path());
    }

    void cleanupTestCase() { AppDir::setOverride(QString()); }

    void typedSession() {
        dir = std::make_unique<QTemporaryDir>();
        dialogs = std::make_unique<QtDialogService>();
        frame = std::make_unique<MainFrame>(*dialogs);
        dialogs->setOwner(frame.get());
        frame->setGeometry(40, 60, 900, 600);
        frame->show();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        const QString path = dir->filePath("session.bas");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("total = 0\r\ngreet 1\r\nEND\r\nSUB greet(n)\r\n  total = total + n\r\nEND SUB\r\n");
        }
        QVERIFY(frame->documents().openPath(path));
        Editor* e = frame->documents().activeEditor();
        QVERIFY(e);
        e->showMaximized();
        CodeEdit* t = e->text();
        LiveCheck* live = LiveCheck::of(t);
        QTRY_VERIFY_WITH_TIMEOUT(live->upToDate(), 15000);
        QCOMPARE(live->errorLine(), 0);

        // Keys in: a line using a string never given a value.
        QTextCursor c(t->document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::EndOfBlock);
        t->setTextCursor(c);
        t->setFocus();
        QTRY_VERIFY(t->hasFocus());
        xdo({"key", "Return"});
        xdo({"type", "--delay", "40", "PRINT missing$"});
        QTRY_COMPARE(t->document()->findBlockByNumber(2).text(), QStringLiteral("PRINT missing$"));
        QTRY_COMPARE_WITH_TIMEOUT(live->errorLine(), 3, 15000);
        QCOMPARE(frame->statusBar()->currentMessage(), QStringLiteral("Line 3: Error 6: Object not defined"));
        snap("error_marked");

        // The line becomes an assignment, completed with Ctrl+Space.
        xdo({"key", "Home", "shift+End", "BackSpace"});
        xdo({"type", "--delay", "40", "to"});
        xdo({"key", "ctrl+space"});
        Completion* completion = Completion::of(t);
        QTRY_VERIFY(completion->completer()->popup()->isVisible());
        QVERIFY(completion->shown().contains(QStringLiteral("total    long")));
        snap("completion_list");
        xdo({"key", "Down"});  // from "TO" to "total"
        xdo({"key", "Return"});
        QTRY_VERIFY(!completion->completer()->popup()->isVisible());
        xdo({"type", "--delay", "40", " = 5"});
        QTRY_COMPARE(t->document()->findBlockByNumber(2).text(), QStringLiteral("total = 5"));
        QTRY_VERIFY_WITH_TIMEOUT(live->upToDate(), 15000);
        QCOMPARE(live->errorLine(), 0);
        QCOMPARE(frame->statusBar()->currentMessage(), QString());
        snap("mark_gone");

        // F12 on the call goes to the SUB.
        xdo({"key", "Up", "Home"});
        QTRY_COMPARE(t->textCursor().blockNumber(), 1);
        xdo({"key", "F12"});
        QTRY_COMPARE(t->textCursor().blockNumber(), 4);
        snap("f12_at_sub");

        // A click on the SUB's mark in the margin folds its body.
        auto* margin = static_cast<FoldMargin*>(Folding::of(t)->margin());
        const QPoint box = margin->mapToGlobal(QPoint(5, margin->topOf(5) + t->fontMetrics().height() / 2));
        xdo({"mousemove", QString::number(box.x()), QString::number(box.y()), "click", "1"});
        QTRY_VERIFY(Folding::of(t)->isFolded(5));
        QVERIFY(!t->document()->findBlockByNumber(5).isVisible());
        QVERIFY(t->document()->findBlockByNumber(6).isVisible());
        snap("sub_folded");
        frame->documents().setModified(e->slot(), false);
        frame.reset();
    }
};

QTEST_MAIN(AssistSessionTest)
#include "tst_assist_session.moc"
