// The windows beside the frame under a real X server with a window manager
// (run through withwm.sh): which window is on top and which one has the
// keyboard after each step, with the real message boxes and file dialogs.
// Clicks and keys go through the X server (xdotool), so the window manager
// sees them as it would a user's. Each step leaves a picture of the screen
// in pictures/ beside the test.
#include "Compile/compilewindow.h"
#include "Dialogs/qtdialogservice.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/mainframe.h"
#include "Build/appdir.h"
#include "Build/build.h"
#include "ShowErrors/showerrors.h"
#include "Project/project.h"
#include "ProjectOptions/projectoptions.h"
#include "SearchBox/searchbox.h"
#include "Help/languagehelp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Sends clicks and keys through the X server.
void xdo(const QStringList& args) {
    QProcess::execute(QStringLiteral("xdotool"), args);
}

QString name(QObject* o) {
    if (!o)
        return QStringLiteral("none");
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                     : o->objectName();
}

// The window the window manager has made active (0 when none).
quint64 activeXWindow() {
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed().toULongLong();
}

// The window the X server shows at the middle of w: w itself when nothing
// covers it.
QString windowAt(QWidget* w) {
    QWindow* top = QGuiApplication::topLevelAt(w->mapToGlobal(w->rect().center()));
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (top && candidate->windowHandle() == top)
            return name(candidate);
    return QStringLiteral("none");
}

// Runs a check once the next modal dialog is up (its own event loop runs
// then, not the test's), and keeps what it found for the test to compare.
void whileModal(std::function<void(QWidget*)> check) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || QApplication::activeWindow() != modal)
            return;
        timer->stop();
        timer->deleteLater();
        QTest::qWait(200);
        check(modal);
    });
    timer->start();
}

} // namespace

// The window manager acts in its own time: the state is asked for again
// until it is the one expected, for up to ten seconds.
#define EXPECT_STATE(window, expected) \
    QTRY_COMPARE_WITH_TIMEOUT(state(window), QString(expected), 10000)

class WindowsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QtDialogService> dialogs;
    std::unique_ptr<MainFrame> frame;
    int picture = 0;

    Commands& commands() { return frame->commands(); }

    // Who is in front: the window the X server shows at the middle of w,
    // the active window and the frame's state.
    QString state(QWidget* w) {
        QTest::qWait(100);
        return windowAt(w) + QStringLiteral(" on top, ") + name(QApplication::activeWindow()) +
               QStringLiteral(" active, frame ") +
               (frame->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }

    void snap(const QString& step) {
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/pictures");
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/pictures/ov_windows_%2_%3.png")
                .arg(QCoreApplication::applicationDirPath())
                .arg(++picture, 2, 10, QLatin1Char('0'))
                .arg(step));
    }

    // A click on the frame's grey area, away from any window above it.
    void clickFrame() {
        QMdiArea* area = frame->mdiArea();
        const QPoint p = area->mapToGlobal(QPoint(area->width() - 15, area->height() - 15));
        xdo({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    }

    Editor* openDocument(const QByteArray& text) {
        const QString path = dir->filePath("doc.bas");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return nullptr;
        f.close();
        frame->documents().openPath(path);
        return frame->documents().activeEditor();
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run through withwm.sh)");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("xdotool is not installed");
        // The pictures of an earlier run go.
        QDir pictures(QCoreApplication::applicationDirPath() + "/pictures");
        for (const QString& old : pictures.entryList({"ov_windows_*.png"}))
            pictures.remove(old);
    }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        dialogs = std::make_unique<QtDialogService>();
        frame = std::make_unique<MainFrame>(*dialogs);
        dialogs->setOwner(frame.get());
        frame->setGeometry(40, 60, 1000, 700);
        frame->show();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    }

    void cleanup() {
        frame.reset();
        dialogs.reset();
        dir.reset();
    }

    void optionsStayAboveTheFrame();
    void compileWindowAfterTheSaveDialog();
    void searchAfterNotFound();
    void errorWindowStaysAboveTheFrame();
    void languageHelpOnF1();
    void keyboardBackToTheDocument_data();
    void keyboardBackToTheDocument();
};

// Project, Options, then a click on the frame: the options window stays in
// front and keeps the keyboard; Escape and the close box both free the frame.
void WindowsTest::optionsStayAboveTheFrame() {
    const QString ovp = dir->filePath("p.ovp");
    QFile f(ovp);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n[Assembly Files]\r\n");
    f.close();
    QVERIFY(frame->project().loadProject(ovp));
    ProjectOptions* w = nullptr;
    for (const char* way : {"Escape", "alt+F4"}) {
        commands().entry("poptions")->trigger();
        w = frame->build().optionsWindow();
        EXPECT_STATE(w, "ProjectOptions on top, ProjectOptions active, frame disabled");
        QVERIFY(w->tempStringSize()->hasFocus());
        clickFrame();
        EXPECT_STATE(w, "ProjectOptions on top, ProjectOptions active, frame disabled");
        snap(QStringLiteral("options_after_click_on_frame"));
        // Minimised on its own, it takes the frame along, and comes back
        // with it.
        xdo({"windowminimize", QString::number(w->winId())});
        QTRY_VERIFY(frame->isMinimized());
        xdo({"windowactivate", QString::number(frame->winId())});
        QTRY_VERIFY(!frame->isMinimized());
        EXPECT_STATE(w, "ProjectOptions on top, ProjectOptions active, frame disabled");
        xdo({"key", way});
        QTRY_VERIFY(w->isHidden());
        EXPECT_STATE(frame.get(), "Main on top, Main active, frame enabled");
    }
}

// Compile, Browse, Save: the save dialog comes up above the compile window
// and hands the keyboard back to it; the Name box has the focus each time
// the window opens.
void WindowsTest::compileWindowAfterTheSaveDialog() {
    QVERIFY(openDocument("PRINT 1\r\n"));
    commands().entry("compileprog")->trigger();
    CompileWindow* w = frame->build().compileWindow();
    EXPECT_STATE(w, "Compile on top, Compile active, frame disabled");
    QTRY_VERIFY(w->name()->hasFocus());
    const QString exe = dir->filePath("game.exe");
    QString duringDialog;
    whileModal([&](QWidget* modal) {
        duringDialog = windowAt(modal) == name(modal) && qobject_cast<QFileDialog*>(modal)
                           ? QStringLiteral("save dialog on top")
                           : QStringLiteral("save dialog hidden");
        snap(QStringLiteral("compile_save_dialog"));
        xdo({"type", "--delay", "20", exe});
        xdo({"key", "Return"});
    });
    w->findChild<QPushButton*>("Command1")->click();
    QCOMPARE(duringDialog, QString("save dialog on top"));
    QCOMPARE(w->name()->text(), exe);
    EXPECT_STATE(w, "Compile on top, Compile active, frame disabled");
    snap(QStringLiteral("compile_after_save_dialog"));
    clickFrame();
    EXPECT_STATE(w, "Compile on top, Compile active, frame disabled");
    // Keys typed after the click reach the compile window, not the text.
    xdo({"key", "ctrl+a"});
    xdo({"type", "--delay", "20", "z"});
    QTRY_COMPARE(w->name()->text(), QString("z"));
    QCOMPARE(frame->documents().activeEditor()->text()->crlfText(), QString("PRINT 1\r\n"));
    xdo({"key", "Escape"});
    QTRY_VERIFY(w->isHidden());
    QTRY_VERIFY(frame->isEnabled());

    // The second opening: typing goes into the Name box, replacing it.
    commands().entry("compileprog")->trigger();
    EXPECT_STATE(w, "Compile on top, Compile active, frame disabled");
    QTRY_VERIFY(w->name()->hasFocus());
    xdo({"type", "--delay", "20", "x.exe"});
    QTRY_COMPARE(w->name()->text(), QString("x.exe"));
    w->findChild<QPushButton*>("Command2")->click();
    EXPECT_STATE(frame.get(), "Main on top, Main active, frame enabled");
}

// A search that finds nothing: OK on the message returns to the search
// window, in front of the frame, and keys typed then (Ctrl+A and a word)
// go into the search box, never into the document.
void WindowsTest::searchAfterNotFound() {
    Editor* e = openDocument("PRINT \"hello\"\r\n");
    QVERIFY(e);
    commands().entry("search")->trigger();
    SearchBox* box = frame->searchBox();
    QVERIFY(box);
    EXPECT_STATE(box, "SearchBox on top, SearchBox active, frame disabled");
    QString duringMessage;
    whileModal([&](QWidget* modal) {
        auto* message = qobject_cast<QMessageBox*>(modal);
        duringMessage = message ? message->windowTitle() + QStringLiteral(": ") + state(modal)
                                : QStringLiteral("no message");
        // A click on the frame meanwhile leaves the message in front.
        clickFrame();
        QTest::qWait(500);
        duringMessage += QStringLiteral(" / after a click on the frame: ") + state(modal);
        snap(QStringLiteral("search_not_found"));
        xdo({"key", "Return"});
    });
    xdo({"type", "--delay", "20", "zzz"});
    xdo({"key", "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(!duringMessage.isEmpty(), 10000);
    QCOMPARE(duringMessage,
             QString("Not found !!: QMessageBox on top, QMessageBox active, frame disabled / "
                     "after a click on the frame: QMessageBox on top, QMessageBox active, "
                     "frame disabled"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    EXPECT_STATE(box, "SearchBox on top, SearchBox active, frame disabled");
    snap(QStringLiteral("search_after_ok"));
    xdo({"key", "ctrl+a"});
    xdo({"type", "--delay", "20", "abc"});
    QTRY_COMPARE(box->searchText()->text(), QString("abc"));
    QCOMPARE(e->text()->crlfText(), QString("PRINT \"hello\"\r\n"));

    // Cancel frees the frame and gives the keyboard back to the document;
    // the second showing is the same window and holds the frame again, and
    // a message from it still comes back to it.
    box->findChild<QPushButton*>("Command2")->click();
    EXPECT_STATE(frame.get(), "Main on top, Main active, frame enabled");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->text()));
    commands().entry("search")->trigger();
    QCOMPARE(frame->searchBox(), box);
    EXPECT_STATE(box, "SearchBox on top, SearchBox active, frame disabled");
    whileModal([&](QWidget*) { xdo({"key", "Return"}); });
    xdo({"key", "Return"});
    QTRY_VERIFY(!QApplication::activeModalWidget());
    EXPECT_STATE(box, "SearchBox on top, SearchBox active, frame disabled");
    xdo({"key", "ctrl+a"});
    xdo({"type", "--delay", "20", "q"});
    QTRY_COMPARE(box->searchText()->text(), QString("q"));
    QCOMPARE(e->text()->crlfText(), QString("PRINT \"hello\"\r\n"));
    xdo({"key", "alt+F4"});
    QTRY_VERIFY(box->isHidden());
    QCOMPARE(frame->searchBox(), box);
    EXPECT_STATE(frame.get(), "Main on top, Main active, frame enabled");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->text()));
}

// The error window holds nothing: a click on the frame gives the frame the
// keyboard, and the error window stays above it, in sight.
void WindowsTest::errorWindowStaysAboveTheFrame() {
    AppDir::setOverride(dir->path());
    QFile report(AppDir::file(Build::Report));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.write("1\r\nSyntax error\r\n");
    report.close();
    Editor* e = openDocument("PRINT\r\n");
    QVERIFY(frame->build().readErrorReport(e->caption(), false));
    ShowErrors* w = frame->build().errorWindow();
    EXPECT_STATE(w, "ShowErrors on top, ShowErrors active, frame enabled");
    clickFrame();
    EXPECT_STATE(w, "ShowErrors on top, Main active, frame enabled");
    snap(QStringLiteral("error_window_after_click_on_frame"));
    AppDir::setOverride(QString());
}

// F1 on a keyword of the document: the reference comes up in front, with
// the keyword's entry in view; closed, it gives the keyboard back.
void WindowsTest::languageHelpOnF1() {
    Editor* e = openDocument("CLS\r\nLOCATE 2, 3\r\n");
    QVERIFY(e);
    QPlainTextEdit* text = e->text();
    QTextCursor c = text->textCursor();
    c.setPosition(text->document()->findBlockByNumber(1).position() + 2);
    text->setTextCursor(c);
    const QPoint in = text->viewport()->mapToGlobal(QPoint(text->viewport()->width() / 2, 5));
    xdo({"mousemove", QString::number(in.x()), QString::number(in.y())});
    text->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text));
    xdo({"key", "F1"});
    QTRY_VERIFY(frame->languageHelp() && frame->languageHelp()->isVisible());
    LanguageHelp* help = frame->languageHelp();
    EXPECT_STATE(help, "LanguageHelp on top, LanguageHelp active, frame enabled");
    QTextBrowser* b = help->browser();
    QVERIFY2(b->textCursor().block().text().startsWith("LOCATE row, column"),
             qPrintable(b->textCursor().block().text()));
    QVERIFY(b->viewport()->rect().contains(b->cursorRect().center()));
    snap(QStringLiteral("language_help_f1"));
    xdo({"key", "alt+F4"});
    QTRY_VERIFY(help->isHidden());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text));
}

void WindowsTest::keyboardBackToTheDocument_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button"); // the window's Cancel or Close
    for (const auto& [window, button] :
         {std::pair{"search", "Command2"}, {"replace", "close"}, {"compileprog", "Command2"},
          {"addtools", "Command1"}, {"poptions", "Command2"}})
        for (const char* way : {"Escape", "alt+F4", "button"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(window, way)))
                << QString(window) + "/" + way << QString(button);
}

// However a window goes (Escape, Alt+F4, its Cancel or Close button), the
// keys typed next land in the document the window came from, not in the
// project tree and not nowhere.
void WindowsTest::keyboardBackToTheDocument() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    const QString command = window.section('/', 0, 0);
    const QString way = window.section('/', 1);
    Editor* e = nullptr;
    if (command == "poptions") {
        // The options are a project's: one with a source file.
        const QString bas = dir->filePath("main.bas");
        QFile b(bas);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("PRINT 1\r\n");
        b.close();
        const QString ovp = dir->filePath("p.ovp");
        QFile f(ovp);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" + bas.toLocal8Bit() +
                "\r\n[Assembly Files]\r\n");
        f.close();
        QVERIFY(frame->project().loadProject(ovp));
        e = frame->documents().activeEditor();
    } else {
        e = openDocument("PRINT 1\r\n");
    }
    QVERIFY(e);
    // A click into the text puts the keyboard there first.
    QPlainTextEdit* text = e->text();
    const QPoint in = text->viewport()->mapToGlobal(QPoint(text->viewport()->width() / 2, 5));
    xdo({"mousemove", QString::number(in.x()), QString::number(in.y()), "click", "1"});
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text));
    commands().entry(command)->trigger();
    QWidget* w = QApplication::activeWindow();
    QTRY_VERIFY((w = QApplication::activeWindow()) && w != frame.get());
    if (way == "button") {
        auto* b = w->findChild<QPushButton*>(button);
        QVERIFY(b);
        const QPoint at = b->mapToGlobal(b->rect().center());
        xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    } else {
        xdo({"key", way});
    }
    QTRY_VERIFY(w->isHidden());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text));
    // The window manager has given the frame the keyboard as well.
    QTRY_COMPARE_WITH_TIMEOUT(activeXWindow(), quint64(frame->winId()), 10000);
    xdo({"type", "--delay", "20", "k"});
    // A moment for the X server and the window manager to pass the key on.
    QTest::qWait(500);
    QTRY_COMPARE(e->text()->crlfText().size(), 10);
    QCOMPARE(e->text()->crlfText().remove('k'), QString("PRINT 1\r\n"));
}

QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"
