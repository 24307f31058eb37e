// Run on a display (started by withwm.sh: a virtual X server, a window
// manager, the xcb platform): the environment asks the build driver to show
// the program in a window held open after its end, for a document and for a
// project; with the real driver, compiler and dosvm that window shows what
// the program printed and how it ended, and Run returns once a key was
// typed into it.
#include "fakemake.h"
#include "fixture.h"

#include "Build/appdir.h"
#include "Build/build.h"
#include "Main/mainframe.h"
#include "ShowErrors/showerrors.h"
#include "Build/runlock.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/projecttree.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QDir>
#include <QScreen>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <atomic>
#include <thread>

namespace {
const QString bin = QStringLiteral(ORVIK_BIN_DIR);
const QString windowRead = QStringLiteral(WINDOW_READ);

// A shell script run beside the test while Run goes on (the X calls have
// time limits, so the script always ends); finish() gives its exit status.
class ScriptBeside {
public:
    ScriptBeside(const QString& path, const QByteArray& script) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(script);
        file.close();
        const QByteArray command = "sh '" + path.toLocal8Bit() + "'";
        m_thread = std::thread([this, command] {
            m_status = std::system(command.constData());
            m_done = true;
        });
    }
    bool done() const { return m_done; }
    int finish() {
        m_thread.join();
        return m_status;
    }

private:
    std::thread m_thread;
    int m_status = -1;
    std::atomic<bool> m_done{false};
};

// Waits for the window of the ended program, takes its picture once it
// shows the strip and types a key into it; a window that stays is closed
// by killing its process, so that Run always returns. Status 0 when the
// picture was taken and the key ended the window.
QByteArray heldWindowScript(const QString& picture) {
    return "id=''; for i in $(seq 600); do\n"
           "  id=$(timeout 10 xdotool search --name '^dosvm: the program ended$' 2>/dev/null | head -1)\n"
           "  [ -n \"$id\" ] && break; sleep 0.1\n"
           "done\n"
           "[ -n \"$id\" ] || exit 1\n"
           "for i in $(seq 50); do\n"
           "  timeout 20 '" + windowRead.toLocal8Bit() + "' grab $id '" + picture.toLocal8Bit() +
           "' 2>/dev/null && '" + windowRead.toLocal8Bit() + "' '" + picture.toLocal8Bit() +
           "' strip | grep -q 'Press any key' && break\n"
           "  sleep 0.2\n"
           "done\n"
           "[ -s '" + picture.toLocal8Bit() + "' ] || exit 2\n"
           "pid=$(timeout 10 xdotool getwindowpid $id)\n"
           "timeout 20 xdotool windowactivate --sync $id > /dev/null 2>&1\n"
           "timeout 20 xdotool key space\n"
           "for i in $(seq 100); do kill -0 $pid 2>/dev/null || exit 0; sleep 0.1; done\n"
           "kill $pid; exit 3\n";
}

class HeldWindowWatcher : public ScriptBeside {
public:
    explicit HeldWindowWatcher(const QString& picture)
        : ScriptBeside(picture + QStringLiteral(".sh"), heldWindowScript(picture)) {}
};

QString readBack(const QString& picture, const char* what) {
    QProcess p;
    p.start(windowRead, {picture, QString::fromLatin1(what)});
    p.waitForFinished(-1);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}
} // namespace

class RunWindowTest : public QObject {
    Q_OBJECT
    Fixture f;

    QString writeProject(const QString& source) {
        return f.writeFile("x.ovp", "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" +
                                        source.toLocal8Bit() + "\r\n[Assembly Files]\r\n");
    }
    std::unique_ptr<QTemporaryDir> app;
    // Starts the frame with the real kit linked into a scratch application
    // directory; "" when it is there, else what is missing.
    QString useTheKit() {
        QString missing;
        if (!kitComplete(bin, missing))
            return "not built yet:" + missing;
        app = std::make_unique<QTemporaryDir>();
        for (const char* item : {"make", "orvik", "stubit", "dosvm", "include"})
            if (!QFile::link(bin + "/" + item, app->path() + "/" + item))
                return QStringLiteral("cannot link %1 into %2").arg(item, app->path());
        AppDir::setOverride(app->path());
        f.start();
        return QString();
    }
    // Opens the program as a document, or as the only source of a project.
    void openProgram(bool project, const QByteArray& text) {
        const QString source = f.writeFile("prog.bas", text);
        f.dialogs.fileName(project ? writeProject(source) : source);
        QVERIFY(f.trigger(project ? "lproject" : "open"));
    }

private slots:
    void initTestCase();
    void runAsksForTheWindow_data();
    void runAsksForTheWindow();
    void runShowsTheProgram_data();
    void runShowsTheProgram();
    void keysDuringTheRunReachTheProgram();
};

void RunWindowTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a display: run through withwm.sh");
}

void RunWindowTest::runAsksForTheWindow_data() {
    QTest::addColumn<bool>("project");
    QTest::addColumn<QString>("line");
    QTest::newRow("document") << false << "%A/make -normal ov~tmp.bas %A/ov~tmp.exe %A -run %D -window";
    QTest::newRow("project") << true << "%A/make -project %D/x.ovp %A/ov~tmp.exe %A -run %D -window";
}

void RunWindowTest::runAsksForTheWindow() {
    QFETCH(bool, project);
    QFETCH(QString, line);
    FakeMake make;
    f.start();
    openProgram(project, "PRINT 1\r\n");
    QVERIFY(f.trigger("runp"));
    QCOMPARE(make.commandLine(),
             line.replace("%A", make.appDir()).replace("%D", f.dir->path()));
    const QStringList problems = f.finish();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void RunWindowTest::runShowsTheProgram_data() {
    QTest::addColumn<bool>("project");
    QTest::newRow("document") << false;
    QTest::newRow("project") << true;
}

void RunWindowTest::runShowsTheProgram() {
    QFETCH(bool, project);
    const QString missing = useTheKit();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // It ends by itself with a run-time error, exit code 1.
    openProgram(project, "PRINT \"Hello from Ov\"\r\nOPEN \"nothere.txt\" FOR INPUT AS 1\r\n");
    const QString picture = f.path("window.png");
    HeldWindowWatcher watcher(picture);
    QStringList out;
    {
        // The output is shown in the window only, not copied to Ov's own.
        CapturedOutput capture(f.path("out.txt"));
        QVERIFY(f.trigger("runp"));
        out = capture.lines();
    }
    QVERIFY2(!out.join('\n').contains("Hello from Ov"), qPrintable(out.join('\n')));
    QCOMPARE(watcher.finish(), 0);
    QCOMPARE(readBack(picture, "screen"),
             QString("Hello from Ov\nRun-time error: file not found: nothere.txt"));
    QCOMPARE(readBack(picture, "strip"),
             QString("The program ended with exit code 1. Press any key or close the window"));
    // The run itself succeeded: no error window, the program removed.
    QVERIFY(!f.frame->build().errorWindow()->isVisible());
    QVERIFY(!QFile::exists(app->path() + "/ov~tmp.exe"));
    const QStringList problems = f.finish();
    AppDir::setOverride(QString());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Counts the paint events a widget gets while a build runs.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* w, Build& build) : m_widget(w), m_build(build) {
        w->installEventFilter(this);
    }
    int whileRunning = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint && m_build.busy())
            ++whileRunning;
        return false;
    }

private:
    QWidget* m_widget;
    Build& m_build;
};

void RunWindowTest::keysDuringTheRunReachTheProgram() {
    // The run window takes the keyboard by itself; a click on the frame
    // during the run brings it back; what is typed reaches the program
    // (which prints it), never the document. Ov repaints meanwhile, and
    // the keyboard is the document's again after the run.
    const QString missing = useTheKit();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QByteArray program = "PRINT \"ready\"\r\na$ = \"\"\r\nk$ = \"\"\r\nDO UNTIL k$ = \"q\"\r\n"
                               "  k$ = INKEY$\r\n  a$ = a$ + k$\r\nLOOP\r\nPRINT a$\r\n";
    openProgram(false, program);
    Editor* doc = f.frame->documents().activeEditor();
    QVERIFY(doc);
    doc->text()->setFocus();
    const QString before = doc->text()->crlfText();
    const QPoint tree = f.frame->tree()->mapToGlobal(f.frame->tree()->rect().center());

    const QString picture = f.path("keys.png");
    const QByteArray waitActive =
        "active() { for i in $(seq 100); do\n"
        "  [ \"$(timeout 10 xdotool getactivewindow 2>/dev/null)\" = \"$id\" ] && return 0; sleep 0.1\n"
        "done; return 1; }\n";
    const QByteArray script =
        "id=''; for i in $(seq 600); do\n"
        "  id=$(timeout 10 xdotool search --name '^dosvm$' 2>/dev/null | head -1)\n"
        "  [ -n \"$id\" ] && break; sleep 0.1\n"
        "done\n"
        "[ -n \"$id\" ] || exit 11\n" + waitActive +
        // A failed step ends the program, so that the run ends.
        "fail() { echo \"active: $(timeout 10 xdotool getactivewindow getwindowname) run: $id\" >&2; kill $(timeout 10 xdotool getwindowpid $id); exit $1; }\n"
        "active || fail 12\n"
        "timeout 20 xdotool type --delay 60 x\n"
        "timeout 20 xdotool mousemove " + QByteArray::number(tree.x()) + " " +
        QByteArray::number(tree.y()) + " click 1\n"
        "for i in $(seq 20); do\n"
        "  [ \"$(timeout 10 xdotool getactivewindow 2>/dev/null)\" != \"$id\" ] && break; sleep 0.05\n"
        "done\n"
        "active || fail 13\n"
        "timeout 20 xdotool type --delay 60 yq\n" + heldWindowScript(picture);
    ScriptBeside beside(f.path("keys.sh"), script);
    PaintCounter paints(f.frame->tree()->viewport(), f.frame->build());
    QTimer poke;
    bool lockedSeen = false, labelSeen = false, snapped = false;
    connect(&poke, &QTimer::timeout, this, [&] {
        if (!f.frame->build().busy())
            return;
        // A script that gave up leaves the program waiting: it is ended.
        if (beside.done()) {
            f.frame->build().endRun();
            return;
        }
        lockedSeen = lockedSeen || !f.frame->isEnabled();
        auto* label = f.frame->findChild<QLabel*>("runningLabel");
        labelSeen = labelSeen || (label && label->isVisible() && label->text() == RunLock::RunningText);
        f.frame->tree()->viewport()->update();
        // A picture of the screen during the run, for the eye.
        if (!snapped && f.frame->build().lock().runWindow()) {
            snapped = true;
            QTimer::singleShot(700, this, [] {
                QDir().mkpath(QCoreApplication::applicationDirPath() + "/pictures");
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QCoreApplication::applicationDirPath() + "/pictures/ov_run_responsive.png");
            });
        }
    });
    poke.start(50);
    QVERIFY(f.trigger("runp"));
    poke.stop();
    QCOMPARE(beside.finish(), 0);
    QCOMPARE(readBack(picture, "screen"), QString("ready\nxyq"));
    QVERIFY(lockedSeen);
    QVERIFY(labelSeen);
    QVERIFY2(paints.whileRunning > 0, "no repaint during the run");
    QCOMPARE(doc->text()->crlfText(), before);
    QVERIFY(f.frame->isEnabled());
    QVERIFY(!f.frame->findChild<QLabel*>("runningLabel")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(doc->text()), 10000);
    const QStringList problems = f.finish();
    AppDir::setOverride(QString());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

QTEST_MAIN(RunWindowTest)
#include "tst_run_window.moc"
