// Build and run with the real build driver, compiler, stubit and dosvm of
// the kit's bin directory: a compile error opens the error window at its
// line, a correct program runs and prints, a project of two sources and
// an assembly file builds and runs.
#include "fixture.h"

#include "Addfile/addfile.h"
#include "Build/appdir.h"
#include "Build/build.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"
#include "ShowErrors/showerrors.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {
const QString bin = QStringLiteral(ORVIK_BIN_DIR);

} // namespace

// Each test runs in a fresh application directory: init() fills it and starts the frame, the test
// drives the IDE through menu commands and prepared dialog answers, and cleanup() finishes the
// frame before the directory goes.
class BuildEndToEndTest : public QObject {
    Q_OBJECT
    Fixture f;
    // Null outside a test, so A() may only be called between init() and cleanup().
    std::unique_ptr<QTemporaryDir> app;

    QString A() const { return app->path(); }
    Build& build() const { return f.frame->build(); }
    Editor* openDocument(const QString& path);
    QString writeProject(const QStringList& sources, const QStringList& assembly);
    // Gives null while the error window is hidden, so one call tells a failed build from a good
    // one.
    ShowErrors* shownErrors() const;
    static QString label(QWidget* w, const char* name) {
        return w->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void documentErrorOpensWindowAtItsLine();
    void projectErrorNamesTheFileAndLine();
    void helloRunsAndPrints();
    void projectWithAssemblyRuns();
};

void BuildEndToEndTest::initTestCase() {
    // Programs run in dosvm print to the standard output, not in a window.
    qunsetenv("DISPLAY");
    // QTEST_MAIN has created the application object before this runs, so the change matters to
    // programs started later, which inherit the environment.
    qunsetenv("WAYLAND_DISPLAY");
    // Only these two are required here, because the two error tests need no finished program. The
    // tests that run one ask kitComplete() and skip themselves.
    for (const char* needed : {"make", "orvik"})
        QVERIFY2(QFileInfo(bin + "/" + needed).isExecutable(), needed);
}

void BuildEndToEndTest::init() {
    // An application directory of its own, with the kit's programs in it.
    app = std::make_unique<QTemporaryDir>();
    // An item that is not built yet is passed over. The entries are links, so removing the
    // temporary directory leaves the kit itself in place.
    for (const char* item : {"make", "orvik", "stubit", "dosvm", "include"})
        if (QFileInfo::exists(bin + "/" + item))
            QVERIFY(QFile::link(bin + "/" + item, A() + "/" + item));
    // Must come before f.start(), so that the frame starts with this directory in force.
    AppDir::setOverride(A());
    f.start();
}

void BuildEndToEndTest::cleanup() {
    // The problems are kept and checked last: QVERIFY2 returns on failure, which would otherwise
    // skip resetting the override and the directory.
    const QStringList problems = f.finish();
    AppDir::setOverride(QString());
    app.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

Editor* BuildEndToEndTest::openDocument(const QString& path) {
    // The answer has to be ready before the command that asks for a file name.
    f.dialogs.fileName(path);
    f.trigger(QStringLiteral("open"));
    return f.active();
}

QString BuildEndToEndTest::writeProject(const QStringList& sources, const QStringList& assembly) {
    // Both section headings are written even for an empty list. With {main, mod} and {}, two paths
    // follow the first heading and nothing follows the second.
    QByteArray text = "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n";
    for (const QString& s : sources)
        text += s.toLocal8Bit() + "\r\n";
    text += "[Assembly Files]\r\n";
    for (const QString& s : assembly)
        text += s.toLocal8Bit() + "\r\n";
    return f.writeFile("x.ovp", text);
}

ShowErrors* BuildEndToEndTest::shownErrors() const {
    ShowErrors* w = build().errorWindow();
    return w->isVisible() ? w : nullptr;
}

void BuildEndToEndTest::documentErrorOpensWindowAtItsLine() {
    Editor* e = openDocument(f.writeFile("jump.bas", "RET\r\nRET\r\nGOTO nowhere\r\n"));
    QVERIFY(e);
    QVERIFY(f.trigger("runp"));
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    QCOMPARE(label(w, "Label4"), QString("3"));
    QCOMPARE(label(w, "Label5"), QString("Object not defined"));
    QCOMPARE(label(w, "Label8"), f.path("jump.bas"));
    QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QCOMPARE(e->text()->textCursor().block().blockNumber(), 2);
    QCOMPARE(e->text()->textCursor().positionInBlock(), 0);
    // A failed run leaves no temporary source behind.
    QVERIFY(!QFile::exists(A() + "/ov~tmp.bas"));
}

void BuildEndToEndTest::projectErrorNamesTheFileAndLine() {
    const QString main = f.writeFile("main.bas", "GOSUB helper\r\n");
    // The faulty line is third in this file but would be fourth if counted on from main.bas, so
    // the expected 3 shows that lines are counted per file.
    const QString mod = f.writeFile("mod.bas", "RET\r\nhelper:\r\nSELECT k\r\n");
    f.dialogs.fileName(writeProject({main, mod}, {}));
    QVERIFY(f.trigger("lproject"));
    QVERIFY(f.trigger("runp"));
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    QCOMPARE(label(w, "Label8"), mod);
    QCOMPARE(label(w, "Label4"), QString("3"));
    QCOMPARE(label(w, "Label5"), QString("SELECT what !?, only CASE can be used"));
    QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QCOMPARE(f.active()->caption(), mod);
    QCOMPARE(f.activeText()->textCursor().block().blockNumber(), 2);
}

void BuildEndToEndTest::helloRunsAndPrints() {
    QString missing;
    if (!kitComplete(bin, missing))
        QSKIP(qPrintable("not built yet:" + missing));
    Editor* e = openDocument(QStringLiteral(ORVIK_SOURCE_DIR) + "/examples/hello.bas");
    QVERIFY(e);
    QStringList out;
    {
        CapturedOutput capture(f.path("out.txt"));
        QVERIFY(f.trigger("runp"));
        out = capture.lines();
    }
    // The text comes from errorWindow(), since shownErrors() is null when the run went well.
    QVERIFY2(!shownErrors(), qPrintable(build().errorWindow()->message()));
    QCOMPARE(out, QStringList{"Hello, world!"});
    QVERIFY(!QFile::exists(A() + "/ov~tmp.bas"));
    QVERIFY(!QFile::exists(A() + "/ov~tmp.exe"));
}

void BuildEndToEndTest::projectWithAssemblyRuns() {
    QString missing;
    if (!kitComplete(bin, missing))
        QSKIP(qPrintable("not built yet:" + missing));
    // The main program calls a routine of the assembly file and a part of
    // the second source file.
    const QString main = f.writeFile(
        "main.bas", "PRINT \"from main\"\r\nASM\r\ncall AsmHello\r\nEND ASM\r\nGOSUB more\r\nEND\r\n");
    const QString more = f.writeFile("more.bas", "more:\r\nPRINT \"from more\"\r\nRETURN\r\n");
    // The routine prints nothing. That it links and returns is seen from "from more" still being
    // printed after the call.
    const QString lib = f.writeFile("lib.asm", "AsmHello:\r\nret\r\n");
    f.dialogs.fileName(writeProject({main, more}, {lib}));
    QVERIFY(f.trigger("lproject"));
    QStringList out;
    {
        CapturedOutput capture(f.path("out.txt"));
        QVERIFY(f.trigger("runp"));
        out = capture.lines();
    }
    QVERIFY2(!shownErrors(), qPrintable(build().errorWindow()->message()));
    // The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(out, (QStringList{"from main", "from more"}));
    QVERIFY(!QFile::exists(A() + "/ov~tmp.exe"));
}

QTEST_MAIN(BuildEndToEndTest)
#include "tst_build_e2e.moc"
