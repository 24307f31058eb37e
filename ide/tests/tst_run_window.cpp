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

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {
const QString bin = QStringLiteral(ORVIK_BIN_DIR);
const QString windowRead = QStringLiteral(WINDOW_READ);

// While Run waits for the driver: waits for the window of the ended
// program, takes its picture once it shows the strip and types a key into it (the X calls have time
// limits, and a window that stays is closed by killing its process, so that
// Run always returns). Gives the shell's exit status: 0 when the picture
// was taken and the key ended the window.
class HeldWindowWatcher {
public:
    explicit HeldWindowWatcher(const QString& picture) {
        const QByteArray script =
            "id=''; for i in $(seq 600); do\n"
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
        const QString path = picture + QStringLiteral(".sh");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(script);
        file.close();
        const QByteArray command = "sh '" + path.toLocal8Bit() + "'";
        m_thread = std::thread([this, command] { m_status = std::system(command.constData()); });
    }
    int finish() {
        m_thread.join();
        return m_status;
    }

private:
    std::thread m_thread;
    int m_status = -1;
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
    QString missing;
    if (!kitComplete(bin, missing))
        QSKIP(qPrintable("not built yet:" + missing));
    QTemporaryDir app;
    for (const char* item : {"make", "orvik", "stubit", "dosvm", "include"})
        QVERIFY(QFile::link(bin + "/" + item, app.path() + "/" + item));
    AppDir::setOverride(app.path());
    f.start();
    // It ends by itself with a run-time error, exit code 1.
    openProgram(project, "PRINT \"Hello from Ov\"\r\nOPEN \"nothere.txt\" FOR INPUT AS 1\r\n");
    const QString picture = f.path("window.png");
    HeldWindowWatcher watcher(picture);
    QVERIFY(f.trigger("runp"));
    QCOMPARE(watcher.finish(), 0);
    QCOMPARE(readBack(picture, "screen"),
             QString("Hello from Ov\nRun-time error: file not found: nothere.txt"));
    QCOMPARE(readBack(picture, "strip"),
             QString("The program ended with exit code 1. Press any key or close the window"));
    // The run itself succeeded: no error window, the program removed.
    QVERIFY(!f.frame->build().errorWindow()->isVisible());
    QVERIFY(!QFile::exists(app.path() + "/ov~tmp.exe"));
    const QStringList problems = f.finish();
    AppDir::setOverride(QString());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

QTEST_MAIN(RunWindowTest)
#include "tst_run_window.moc"
