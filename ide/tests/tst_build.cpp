// Build and run with a fake build driver in a scratch application
// directory: the command lines it is started with, the temporary files and
// their clean-up, the error window and Goto Line, the compile and project
// options windows.
#include "fakemake.h"
#include "fixture.h"
#include "Build/appdir.h"

#include "Addfile/addfile.h"
#include "Build/build.h"
#include "Build/errorreport.h"
#include "Build/makecommand.h"
#include "Build/runlock.h"
#include "Compile/compilewindow.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"
#include "Project/project.h"
#include "Project/projectdata.h"
#include "ProjectOptions/projectoptions.h"
#include "ShowErrors/showerrors.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>

#include <memory>

using Icon = DialogService::Icon;
using Answer = DialogService::Answer;

// Drives the environment through its own entries, buttons and windows, then checks what reached a
// fake driver and what the user sees afterwards. Answers to dialogs are queued before the action
// that asks for them, and driver behaviour (report, slow, held) is set before the build starts.
// Builds run beside the event loop, so most tests go through helpers that return when the build is
// over; tests of the locked state start the build directly and let the driver go themselves.
// Offsets into a document count CR LF as two characters.
class BuildTest : public QObject {
    Q_OBJECT
    Fixture f;
    // Made anew by init() for each test function and data row, so a run count, a held state or a
    // report from one row cannot reach the next.
    std::unique_ptr<FakeMake> make;

    // Dereferences the fake driver, so it may be used only between init() and cleanup(); data
    // functions use literal paths or %A instead.
    QString A() const { return make->appDir(); }
    // Goes through the fixture's frame each time, so it needs the frame that init() started.
    Build& build() const { return f.frame->build(); }
    // A document read from a file of the scratch directory.
    Editor* openDocument(const QString& name, const QByteArray& bytes);
    Editor* newDocument(const QString& text);
    // A saved project of the given source files (name, text).
    QString loadProject(const QList<QPair<QString, QByteArray>>& sources);
    ShowErrors* shownErrors() const;
    static QString labelText(QWidget* w, const char* name);
    // The Compile command, the name typed into its window, then "Create Exe".
    bool compileTo(const QString& target) {
        // The entry may be refused, and then there is no window to type into. The result tells
        // just that; whether the compile succeeded must be read from the driver, the report window
        // or the status bar.
        if (!f.trigger("compileprog"))
            return false;
        // The window keeps its name from one showing to the next, so the text is set even when the
        // target is empty.
        build().compileWindow()->name()->setText(target);
        // click() waits for the driver, so the outcome can be checked as soon as compileTo()
        // returns. A held driver would keep it from returning in time; such a test presses the
        // button itself.
        click(build().compileWindow(), "Command3");
        return true;
    }
    // Clicks a button; a build it starts is waited for.
    void click(QWidget* w, const char* name);

private slots:
    // Run by Qt Test around each data row, not once per class; every row therefore starts with a
    // fresh driver and a fresh environment.
    void init();
    void cleanup();

    void readOnlyAppDirKeepsFilesPerUser_data();
    void readOnlyAppDirKeepsFilesPerUser();
    void commandLineTable_data();
    void commandLineTable();
    void commandLines_data();
    void commandLines();
    void keysRunAndGoToTheLine();
    void pathWithBlanksStaysOneWord();
    void runWritesTheDocumentWithALineEnd();
    void cleanUp_data();
    void cleanUp();
    void errorWindowShowsReportAndGoesToLine();
    void errorWindowAtStart();
    void gotoLine_data();
    void gotoLine();
    void projectErrorGoesToItsFile();
    void errorGoesToTheDocumentThatWasRun();
    void noReportShowsNoWindow_data();
    void noReportShowsNoWindow();
    void reportFields_data();
    void reportFields();
    void projectWithoutFileIsNotBuilt();
    void nothingToBuildWithoutDocument();
    void compileWindow();
    void compileErrorKeepsWindowOpen();
    void compileSuccessIsToldInTheStatusBar();
    void projectCompileErrorIsShown();
    void projectOptionsWindow();
    void projectOptionsShowTheLoadedProject();
    void projectOptionsRefuseWhatTheCompilerRefuses_data();
    void projectOptionsRefuseWhatTheCompilerRefuses();
    void projectOptionsReachTheProjectFile();
    void runWaitsForTheDriver();
    void environmentIsLockedDuringARun();
    void compileLocksTheEnvironmentToo();
    void closingDuringARunAsks_data();
    void closingDuringARunAsks();
    void missingDriverIsReported();
    void unwritableSourceIsReported();
    void unsavedProjectIsNotBuilt();
    void textBeyondEightBitsIsBuiltOnlyWhenConfirmed();
};

void BuildTest::init() {
    // The driver and its application directory are there before the environment starts, and
    // cleanup() takes them down in the opposite order.
    make = std::make_unique<FakeMake>();
    f.start();
}

void BuildTest::cleanup() {
    // The fixture is finished while the driver's directory still exists. Its findings are kept and
    // checked last, because QVERIFY2 returns at once on failure and would skip the reset; init()
    // would then construct the next driver before the old one is destroyed.
    const QStringList problems = f.finish();
    make.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Writes the file, queues its path as the answer to the file dialog and triggers Open. The answer
// has to be queued first, since the dialog is asked for during the trigger. Returns the editor
// active afterwards, which callers check for null.
Editor* BuildTest::openDocument(const QString& name, const QByteArray& bytes) {
    const QString path = f.writeFile(name, bytes);
    f.dialogs.fileName(path);
    f.trigger(QStringLiteral("open"));
    return f.active();
}

// The text is given with CR LF line ends and set in the new, unnamed editor. Returns null if no
// editor became active, so callers check the result before using it.
Editor* BuildTest::newDocument(const QString& text) {
    f.trigger(QStringLiteral("new"));
    Editor* e = f.active();
    if (e)
        e->text()->setCrlfText(text);
    return e;
}

// Writes the sources and a project file naming them by full path, then loads it through the
// dialog. The two numbers in the header are Max Objects (100) and Temp String Size (64000), in
// that order; the options tests rely on both. Returns the path of the project file, x.ovp in the
// scratch directory.
QString BuildTest::loadProject(const QList<QPair<QString, QByteArray>>& sources) {
    QByteArray project = "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n";
    // Paths go in as local 8-bit text, one per line.
    for (const auto& s : sources)
        project += f.writeFile(s.first, s.second).toLocal8Bit() + "\r\n";
    project += "[Assembly Files]\r\n";
    const QString path = f.writeFile(QStringLiteral("x.ovp"), project);
    f.dialogs.fileName(path);
    f.trigger(QStringLiteral("lproject"));
    return path;
}

// The error window exists from the start and is merely hidden, so its pointer says nothing about a
// reported error. Null here means "not on the screen", which is what the tests ask about.
ShowErrors* BuildTest::shownErrors() const {
    ShowErrors* w = build().errorWindow();
    return w->isVisible() ? w : nullptr;
}

// A missing label gives a text such as "<no Label4>", so a comparison fails with the name in its
// output instead of following a null pointer.
QString BuildTest::labelText(QWidget* w, const char* name) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Waiting after the click makes one helper serve both kinds of button: with Cancel or Goto Line
// there is no build to wait for, with Create Exe the result is ready on return. A failed check
// leaves this helper only, and the calling test goes on to its next line.
void BuildTest::click(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(f.waitForBuild());
}

// The lines themselves, for the application directory /ov.
void BuildTest::commandLineTable_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    // An unnamed document has no directory of its own, so the program runs in the application
    // directory. A named one runs in the directory of its file: /src for /src/GAME.BAS.
    QTest::newRow("run unnamed") << MakeCommand::runDocument("/ov", "Untitled (1)")
                                 << "/ov/make -normal ov~tmp.bas /ov/ov~tmp.exe /ov -run /ov";
    QTest::newRow("run named") << MakeCommand::runDocument("/ov", "/src/GAME.BAS")
                               << "/ov/make -normal ov~tmp.bas /ov/ov~tmp.exe /ov -run /src";
    // A project is passed by its own file in place of ov~tmp.bas, and its directory becomes the
    // working directory.
    QTest::newRow("run project") << MakeCommand::runProject("/ov", "/p/X.OVP")
                                 << "/ov/make -project /p/X.OVP /ov/ov~tmp.exe /ov -run /p";
    // On a display the driver is asked for the run window by a last word.
    QTest::newRow("run named in a window") << MakeCommand::runDocument("/ov", "/src/GAME.BAS", true)
                                           << "/ov/make -normal ov~tmp.bas /ov/ov~tmp.exe /ov -run /src -window";
    QTest::newRow("run project in a window") << MakeCommand::runProject("/ov", "/p/X.OVP", true)
                                             << "/ov/make -project /p/X.OVP /ov/ov~tmp.exe /ov -run /p -window";
    // Compiling names the wanted program as the third word and leaves out -run with its directory,
    // so the driver gets four words instead of six.
    QTest::newRow("compile project") << MakeCommand::compileProject("/ov", "/p/X.OVP", "/p/X.EXE")
                                     << "/ov/make -project /p/X.OVP /p/X.EXE /ov";
    QTest::newRow("compile document") << MakeCommand::compileDocument("/ov", "/p/X.EXE")
                                      << "/ov/make -normal ov~tmp.bas /p/X.EXE /ov";
    // The empty name keeps its place as an empty word, seen here as two blanks in a row. If it
    // were dropped, /ov would move up into the place of the program's name.
    QTest::newRow("compile without a name") << MakeCommand::compileDocument("/ov", "")
                                            << "/ov/make -normal ov~tmp.bas  /ov";
    // "Untitled" alone is a file's name, not an unnamed document.
    QTest::newRow("file named Untitled") << MakeCommand::runDocument("/ov", "/d/Untitled")
                                         << "/ov/make -normal ov~tmp.bas /ov/ov~tmp.exe /ov -run /d";
}

void BuildTest::commandLineTable() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    // The argument list and the joined line are checked together: the line is the program and its
    // words with one blank between them.
    QCOMPARE(MakeCommand::line(MakeCommand::program("/ov"), arguments), line);
}

// The same through the commands, with the fake driver; %A stands for the
// application directory, %D for the scratch directory with the files.
void BuildTest::commandLines_data() {
    // "compile" goes through the compile window, "Run" presses the toolbar button, and any other
    // value is the name of a menu entry.
    QTest::addColumn<QString>("how");    // entry or button that starts it
    QTest::addColumn<QString>("what");   // unnamed, named, project
    QTest::addColumn<QString>("target"); // the compile window's name
    QTest::addColumn<QString>("line");
    QTest::newRow("F5 on an unnamed document")
        << "runp" << "unnamed" << ""
        << "%A/make -normal ov~tmp.bas %A/ov~tmp.exe %A -run %A";
    QTest::newRow("toolbar Run on an unnamed document")
        << "Run" << "unnamed" << "" << "%A/make -normal ov~tmp.bas %A/ov~tmp.exe %A -run %A";
    QTest::newRow("run a named document")
        << "runp" << "named" << "" << "%A/make -normal ov~tmp.bas %A/ov~tmp.exe %A -run %D";
    QTest::newRow("run a project")
        << "runp" << "project" << "" << "%A/make -project %D/x.ovp %A/ov~tmp.exe %A -run %D";
    QTest::newRow("compile a document")
        << "compile" << "named" << "%D/game.exe" << "%A/make -normal ov~tmp.bas %D/game.exe %A";
    QTest::newRow("compile without a name")
        << "compile" << "unnamed" << "" << "%A/make -normal ov~tmp.bas  %A";
    QTest::newRow("compile a project")
        << "compile" << "project" << "%D/x.exe" << "%A/make -project %D/x.ovp %D/x.exe %A";
}

void BuildTest::commandLines() {
    QFETCH(QString, how);
    QFETCH(QString, what);
    QFETCH(QString, target);
    QFETCH(QString, line);
    // Known only at run time, because the scratch directory is new for each row; hence the %D in
    // the table.
    const QString D = f.dir->path();
    if (what == "unnamed")
        QVERIFY(newDocument("PRINT 1"));
    else if (what == "named")
        QVERIFY(openDocument("game.bas", "PRINT 1\r\n"));
    else
        loadProject({{"main.bas", "PRINT 1\r\n"}});
    if (how == "compile") {
        // replace() changes the fetched copy in place, so compileTo() gets the finished path; an
        // empty target stays empty.
        QVERIFY(compileTo(target.replace("%D", D)));
    } else if (how == "Run") {
        QVERIFY(f.press("Run"));
    } else {
        QVERIFY(f.trigger(how));
    }
    QVERIFY(make->ran());
    // For a named document the run directory is the scratch directory, for an unnamed one the
    // application directory. The two differ, so a mix-up shows in this comparison.
    QCOMPARE(make->commandLine(), line.replace("%A", A()).replace("%D", D));
    // The program and four words to compile, six to run: an empty name
    // is a word of its own.
    QCOMPARE(make->arguments().size(), how == "compile" ? 5 : 7);
}

void BuildTest::keysRunAndGoToTheLine() {
    Editor* e = newDocument("PRINT 1\r\nPRINT 2\r\nGOTO x\r\n");
    QVERIFY(e);
    make->setReport("3\r\nObject not defined\r\n");
    e->text()->setFocus();
    QTest::keyClick(e->text(), Qt::Key_F5);
    // The key press comes back while the driver is still working, and it does not pass through a
    // helper that waits; without this line the report window would be looked for too early.
    QVERIFY(f.waitForBuild());
    QVERIFY(make->ran());
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    // Enter presses the default button, Goto Line.
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_Return);
    QVERIFY(!w->isVisible());
    QCOMPARE(e->text()->crlfSelectionStart(), 18); // line 3 starts at 18, column 1
}

void BuildTest::pathWithBlanksStaysOneWord() {
    // The subdirectory must exist before openDocument() writes the file into it.
    QVERIFY(QDir(f.dir->path()).mkdir("my games"));
    Editor* e = openDocument("my games/space war.bas", "PRINT 1\r\n");
    QVERIFY(e);
    QVERIFY(f.trigger("runp"));
    const QStringList words = make->arguments();
    // Seven is the count for any run: the program and six words. Had the blank in "my games" split
    // the directory, there would be eight and the last would be "games".
    QCOMPARE(words.size(), 7);
    QCOMPARE(words.last(), f.dir->path() + "/my games");
}

void BuildTest::runWritesTheDocumentWithALineEnd() {
    // The text as the document holds it, one CR LF more, byte for byte.
    Editor* e = openDocument("game.bas", "PRINT \"\xe9t\xe9\"\r\nEND");
    QVERIFY(e);
    QVERIFY(f.trigger("runp"));
    QCOMPARE(make->seenSource(), QByteArray("PRINT \"\xe9t\xe9\"\r\nEND\r\n"));
    // The added line end belongs to the temporary file alone. The editor's text still ends in END,
    // so running does not change the document.
    QCOMPARE(e->text()->crlfText(), QString::fromLatin1("PRINT \"\xe9t\xe9\"\r\nEND"));
}

void BuildTest::cleanUp_data() {
    QTest::addColumn<QString>("command"); // run or compile
    QTest::addColumn<bool>("project");
    QTest::addColumn<QByteArray>("report");
    // False in every row: the temporary source goes whether the build was a run or a compile and
    // whether or not it found an error.
    QTest::addColumn<bool>("sourceLeft");
    QTest::addColumn<bool>("programLeft");
    const QByteArray error = "3\r\nSyntax error\r\n";
    const QByteArray projectError = "3\r\nSyntax error\r\n/x/main.bas\r\n";
    QTest::newRow("run ok") << "run" << false << QByteArray() << false << false;
    // The one row in which ov~tmp.exe stays: a single document was run and an error was reported.
    // The same error in a project run removes it.
    QTest::newRow("run with an error keeps the program") << "run" << false << error << false << true;
    QTest::newRow("project run ok") << "run" << true << QByteArray() << false << false;
    QTest::newRow("project run with an error") << "run" << true << projectError << false << false;
    // A compile writes to the name typed in its window, here out.exe, so no ov~tmp.exe is expected
    // with or without an error.
    QTest::newRow("compile ok") << "compile" << false << QByteArray() << false << false;
    QTest::newRow("compile with an error") << "compile" << false << error << false << false;
}

void BuildTest::cleanUp() {
    QFETCH(QString, command);
    QFETCH(bool, project);
    QFETCH(QByteArray, report);
    QFETCH(bool, sourceLeft);
    QFETCH(bool, programLeft);
    if (project)
        loadProject({{"main.bas", "PRINT 1\r\n"}});
    else
        QVERIFY(newDocument("PRINT 1"));
    make->setReport(report);
    if (command == "run") {
        QVERIFY(f.trigger("runp"));
    } else {
        QVERIFY(compileTo(f.path("out.exe")));
    }
    QVERIFY(make->ran());
    // A project build passes the project file to the driver instead of ov~tmp.bas, so there is no
    // temporary source to compare.
    if (!project)
        QVERIFY(make->seenSource().startsWith("PRINT 1"));
    QCOMPARE(QFile::exists(make->file("ov~tmp.bas")), sourceLeft);
    QCOMPARE(QFile::exists(make->file("ov~tmp.exe")), programLeft);
    // The report is the driver's: the environment leaves it in place.
    QCOMPARE(FakeMake::read(make->file("errfound.log")), report);
    // The window's presence follows from the report alone: any text brings it up, an empty report
    // does not.
    QCOMPARE(shownErrors() != nullptr, !report.isEmpty());
}

void BuildTest::errorWindowShowsReportAndGoesToLine() {
    QString text;
    for (int n = 1; n <= 15; ++n)
        text += QStringLiteral("PRINT %1\r\n").arg(n);
    Editor* e = newDocument(text);
    QVERIFY(e);
    make->setReport("12\r\nSyntax error\r\n");
    QVERIFY(f.trigger("runp"));
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("Error in Program"));
    QCOMPARE(labelText(w, "Label4"), QString("12"));
    QCOMPARE(labelText(w, "Label5"), QString("Syntax error"));
    // A report on a single document has two lines and names no file, so the window shows the
    // caption of the document that was run.
    QCOMPARE(labelText(w, "Label8"), e->caption());
    // Non-modal, and the frame stays usable.
    QVERIFY(!w->isModal());
    QVERIFY(f.frame->isEnabled());
    e->text()->setCrlfSelection(0, 3);
    click(w, "Command1");
    QVERIFY(!w->isVisible());
    // Nine lines of 7 + 2 characters, two of 8 + 2: line 12 starts at 101,
    // where the caret goes (column 1).
    QCOMPARE(e->text()->crlfSelectionStart(), 101);
    QCOMPARE(e->text()->crlfSelectionLength(), 0);
    QCOMPARE(e->text()->textCursor().block().blockNumber(), 11);
    QCOMPARE(e->text()->textCursor().positionInBlock(), 0);
}

void BuildTest::errorWindowAtStart() {
    // The window can be had before any build and without being shown, which lets its first state
    // be checked here.
    ShowErrors* w = build().errorWindow();
    QCOMPARE(w->objectName(), QString("ShowErrors"));
    QCOMPARE(labelText(w, "Label1"), QString("An Error was found in the Program:"));
    QCOMPARE(labelText(w, "Label7"), QString("File Name:"));
    QCOMPARE(labelText(w, "Label2"), QString("Line Number:"));
    QCOMPARE(labelText(w, "Label3"), QString("Error:"));
    // Until a report fills them, the three value labels hold their own names as text.
    QCOMPARE(labelText(w, "Label8"), QString("Label8"));
    QCOMPARE(labelText(w, "Label4"), QString("Label4"));
    QCOMPARE(labelText(w, "Label5"), QString("Label5"));
    QCOMPARE(labelText(w, "Label6"),
             QString("Remember that some errors can be because there aren't spaces between "
                     "'=', always use spaces"));
    auto* label7 = w->findChild<QLabel*>("Label7");
    QCOMPARE(label7->palette().color(QPalette::WindowText), QColor(Qt::blue));
    auto* gotoButton = w->findChild<QPushButton*>("Command1");
    auto* ok = w->findChild<QPushButton*>("Command2");
    QVERIFY(gotoButton && ok);
    QCOMPARE(gotoButton->text(), QString("Goto Line"));
    QVERIFY(gotoButton->isDefault());
    QCOMPARE(ok->text(), QString("Ok"));
    w->show();
    click(w, "Command2");
    QVERIFY(!w->isVisible());
}

// Text lines: "A", "BC", "" and "D" (no line end after D): offsets A 0,
// CR LF 1-2, B 3, C 4, CR LF 5-6, CR LF 7-8, D 9. The caret goes to the
// start of the line, column 1.
void BuildTest::gotoLine_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("caret"); // -1: the caret stays where it was
    QTest::newRow("line 1") << "1" << 0;
    QTest::newRow("line 2") << "2" << 3;
    QTest::newRow("empty line 3") << "3" << 7;
    QTest::newRow("last line") << "4" << 9;
    // The text has four lines, so 5 is the first number without a line; like 0 and a negative
    // number it leaves the caret and the selection alone.
    QTest::newRow("beyond the text") << "5" << -1;
    QTest::newRow("line 0") << "0" << -1;
    QTest::newRow("negative") << "-2" << -1;
    QTest::newRow("not a number") << "word" << -1;
    QTest::newRow("leading number") << " 2x" << 3;
}

void BuildTest::gotoLine() {
    QFETCH(QString, label);
    QFETCH(int, caret);
    Editor* e = newDocument("A\r\nBC\r\n\r\nD");
    QVERIFY(e);
    e->text()->setCrlfSelection(3, 2); // "BC"
    ShowErrors* w = build().errorWindow();
    // The window is filled by hand, with no build behind it, so that line numbers a driver would
    // hardly report can be tried too.
    w->setLineNumber(label);
    w->setFileName(e->caption());
    w->show();
    click(w, "Command1");
    QVERIFY(!w->isVisible());
    if (caret < 0) {
        QCOMPARE(e->text()->crlfSelectionStart(), 3);
        QCOMPARE(e->text()->crlfSelectionLength(), 2);
    } else {
        QCOMPARE(e->text()->crlfSelectionStart(), caret);
        QCOMPARE(e->text()->crlfSelectionLength(), 0);
    }
}

void BuildTest::projectErrorGoesToItsFile() {
    const QString D = f.dir->path();
    loadProject({{"main.bas", "GOSUB helper\r\n"}, {"mod.bas", "RET\r\nhelper:\r\nSELECT k\r\n"}});
    Editor* mod = f.editorCaptioned(D + "/mod.bas");
    // Project windows are captioned with the full path of their file, so they are looked up by
    // path.
    Editor* main = f.editorCaptioned(D + "/main.bas");
    QVERIFY(mod && main);
    mod->close(); // the close box of a project's window only hides it
    QVERIFY(mod->isHidden());
    // The other file is made the active one, so that the later check on the active editor shows a
    // real change of window.
    f.frame->documents().showDocument(main->slot());
    // A project's report has a third line, the path of the file with the error. It decides which
    // window is opened and is written as local 8-bit text, like the paths in the project file.
    make->setReport("3\r\nSELECT what !?, only CASE can be used\r\n" + (D + "/mod.bas").toLocal8Bit() +
                    "\r\n");
    QVERIFY(f.trigger("runp"));
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    QCOMPARE(labelText(w, "Label8"), D + "/mod.bas");
    QCOMPARE(labelText(w, "Label4"), QString("3"));
    QCOMPARE(labelText(w, "Label5"), QString("SELECT what !?, only CASE can be used"));
    click(w, "Command1");
    // The file's window comes back, active, with the caret in line 3.
    QVERIFY(!mod->isHidden());
    QCOMPARE(f.active(), mod);
    QCOMPARE(mod->text()->crlfSelectionStart(), 14); // line 3 starts at 14
    // The file that was active during the run keeps its caret; the jump touches the reported file
    // alone.
    QCOMPARE(main->text()->crlfSelectionStart(), 0);
}

void BuildTest::errorGoesToTheDocumentThatWasRun() {
    Editor* run = openDocument("run.bas", "PRINT 1\r\nGOTO x\r\n");
    QVERIFY(run);
    // The report names no file, so the document has to be remembered from the start of the run and
    // not taken from whatever is active later.
    make->setReport("2\r\nObject not defined\r\n");
    QVERIFY(f.trigger("runp"));
    QVERIFY(shownErrors());
    // Another document is active when the user asks for the line.
    Editor* other = newDocument("A\r\nB\r\n");
    QVERIFY(other);
    QCOMPARE(f.active(), other);
    click(build().errorWindow(), "Command1");
    QCOMPARE(f.active(), run);
    QCOMPARE(run->text()->crlfSelectionStart(), 9); // line 2 starts at 9
    QCOMPARE(other->text()->crlfSelectionStart(), 0);
}

void BuildTest::noReportShowsNoWindow_data() {
    QTest::addColumn<bool>("project");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("absent");
    // An empty report and no report file at all both mean that no error was found.
    QTest::newRow("empty after a run") << false << "run" << false;
    QTest::newRow("absent after a run") << false << "run" << true;
    QTest::newRow("empty after a project run") << true << "run" << false;
    QTest::newRow("empty after a project compile") << true << "compile" << false;
    QTest::newRow("absent after a compile") << false << "compile" << true;
}

void BuildTest::noReportShowsNoWindow() {
    QFETCH(bool, project);
    QFETCH(QString, command);
    QFETCH(bool, absent);
    if (project)
        loadProject({{"main.bas", "PRINT 1\r\n"}});
    else
        QVERIFY(newDocument("PRINT 1"));
    if (absent)
        make->setReportAbsent();
    else
        make->setReport(QByteArray());
    if (command == "run") {
        QVERIFY(f.trigger("runp"));
    } else {
        QVERIFY(compileTo(f.path("out.exe")));
        // Success: the compile window goes and the frame is usable again.
        QVERIFY(!build().compileWindow()->isVisible());
        QVERIFY(f.frame->isEnabled());
    }
    QVERIFY(make->ran());
    QVERIFY(!shownErrors());
}

void BuildTest::reportFields_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("project");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file");
    // The one case with found false: no bytes at all. A report with any content counts as an
    // error, even if its fields turn out empty.
    QTest::newRow("empty") << QByteArray() << false << false << "" << "" << "";
    QTest::newRow("document") << QByteArray("12\r\nSyntax error\r\n") << false << true << "12"
                              << "Syntax error" << "";
    QTest::newRow("blanks around the number") << QByteArray("  7  \r\nmsg\r\n") << false << true
                                              << "7" << "msg" << "";
    QTest::newRow("a comma ends the number") << QByteArray("7, rest of it\r\nline 2\r\n") << false
                                             << true << "7" << " rest of it" << "";
    // In a project's report the message is taken as a whole line, so its comma stays in it; the
    // third line is the file, blanks included.
    QTest::newRow("project") << QByteArray("3\r\nmsg, with comma\r\n/p/a b.bas\r\n") << true << true
                             << "3" << "msg, with comma" << "/p/a b.bas";
    QTest::newRow("LF line ends") << QByteArray("4\nmsg\n/p/x.bas\n") << true << true << "4"
                                  << "msg" << "/p/x.bas";
    // Neither the last line end nor the file line is required: the message is read to the end of
    // the bytes and the file stays empty.
    QTest::newRow("short project report") << QByteArray("0\r\nfailed") << true << true << "0"
                                          << "failed" << "";
    // There are bytes, so an error is reported, though the line, the message and the file are all
    // empty.
    QTest::newRow("a single line break") << QByteArray("\r\n") << false << true << "" << "" << "";
}

void BuildTest::reportFields() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, project);
    QFETCH(bool, found);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QFETCH(QString, file);
    const ErrorReport r = ErrorReport::parse(bytes, project);
    QCOMPARE(r.found, found);
    QCOMPARE(r.line, line);
    QCOMPARE(r.message, message);
    QCOMPARE(r.file, file);
}

void BuildTest::projectWithoutFileIsNotBuilt() {
    // A new project has no file yet. It needs a source with an active editor, so that the refusal
    // below can only come from the unsaved project.
    QVERIFY(f.trigger("nproject"));
    f.frame->project().addFileToProject("New");
    QVERIFY(f.active());
    QVERIFY(f.trigger("runp"));
    QVERIFY(!make->ran());
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto run = f.dialogs.messages().first();
    QCOMPARE(run.icon, Icon::Exclamation);
    QCOMPARE(run.title, QString("Can't run"));
    QCOMPARE(run.text, QString("You must save the project"));

    // Forgets the message of the run, so that the count of one below is that of the compile alone.
    f.dialogs.clearCalls();
    QVERIFY(f.trigger("compileprog"));
    click(build().compileWindow(), "Command3");
    QVERIFY(!make->ran());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().first().title, QString("Can't compile"));
    QCOMPARE(f.dialogs.messages().first().text, QString("You must save the project"));
    // A refused compile leaves its window open and the frame disabled, just as a reported error
    // does.
    QVERIFY(build().compileWindow()->isVisible());
    QVERIFY(!f.frame->isEnabled());
}

void BuildTest::nothingToBuildWithoutDocument() {
    // The build is called directly, not through menu entries, so its own handling of "no document"
    // is tested. It returns without a message, a driver or a temporary source.
    build().runProgram();
    build().showCompileWindow();
    click(build().compileWindow(), "Command3");
    QVERIFY(!make->ran());
    QVERIFY(f.dialogs.calls().isEmpty());
    QVERIFY(build().compileWindow()->isVisible());
    QVERIFY(!QFile::exists(make->file("ov~tmp.bas")));
}

void BuildTest::compileWindow() {
    QVERIFY(newDocument("PRINT 1"));
    QVERIFY(f.trigger("compileprog"));
    CompileWindow* w = build().compileWindow();
    QVERIFY(w->isVisible());
    // The compile window holds the frame disabled while it is open. Each way out of it must enable
    // the frame again: Cancel, the close box and a successful compile are tried in turn below.
    QVERIFY(!f.frame->isEnabled());
    QCOMPARE(w->objectName(), QString("Compile"));
    QCOMPARE(w->windowTitle(), QString("Compile"));
    QCOMPARE(labelText(w, "Label1"), QString("Name"));
    QCOMPARE(w->name()->objectName(), QString("Text1"));
    QCOMPARE(w->name()->text(), QString());
    QCOMPARE(w->findChild<QPushButton*>("Command1")->text(), QString("Browse"));
    QCOMPARE(w->findChild<QPushButton*>("Command3")->text(), QString("Create Exe"));
    QVERIFY(w->findChild<QPushButton*>("Command3")->isDefault());
    QCOMPARE(w->findChild<QPushButton*>("Command2")->text(), QString("Cancel"));

    // Browse: a save dialog; a name goes into the box, a cancel leaves it.
    f.dialogs.fileName(f.path("game.exe"));
    click(w, "Command1");
    QCOMPARE(f.dialogs.calls().last().kind, QString("save"));
    QCOMPARE(f.dialogs.calls().last().text,
             QString("All Files (*.*)|*.*|Executable Files (*.exe)|*.exe"));
    QCOMPARE(f.dialogs.calls().last().flags, 2054);
    QCOMPARE(w->name()->text(), f.path("game.exe"));
    // An empty name is what a cancelled save dialog gives back; the name chosen before must
    // survive it.
    f.dialogs.fileName(QString());
    click(w, "Command1");
    QCOMPARE(w->name()->text(), f.path("game.exe"));

    click(w, "Command2"); // Cancel
    QVERIFY(!w->isVisible());
    QVERIFY(f.frame->isEnabled());
    QVERIFY(!make->ran());

    // Shown again it keeps its name; the close box frees the frame too.
    QVERIFY(f.trigger("compileprog"));
    QCOMPARE(w->name()->text(), f.path("game.exe"));
    QVERIFY(!f.frame->isEnabled());
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(f.frame->isEnabled());

    // Create Exe with success: the window goes, the frame is usable.
    QVERIFY(f.trigger("compileprog"));
    click(w, "Command3");
    QVERIFY(make->ran());
    QVERIFY(!w->isVisible());
    QVERIFY(f.frame->isEnabled());
    QVERIFY(!shownErrors());
}

void BuildTest::compileErrorKeepsWindowOpen() {
    Editor* e = newDocument("PRINT 1\r\nGOTO x");
    QVERIFY(e);
    make->setReport("2\r\nObject not defined\r\n");
    QVERIFY(compileTo(f.path("game.exe")));
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    QCOMPARE(labelText(w, "Label4"), QString("2"));
    QCOMPARE(labelText(w, "Label5"), QString("Object not defined"));
    QCOMPARE(labelText(w, "Label8"), e->caption());
    // The window stays for another try. compileSuccessIsToldInTheStatusBar() relies on this when
    // it clicks Create Exe a second time without opening the window again.
    QVERIFY(build().compileWindow()->isVisible());
    QVERIFY(!f.frame->isEnabled());
    QVERIFY(!QFile::exists(make->file("ov~tmp.bas")));
}

void BuildTest::compileSuccessIsToldInTheStatusBar() {
    QVERIFY(newDocument("PRINT 1\r\n"));
    make->setReport("2\r\nObject not defined\r\n");
    QVERIFY(compileTo(f.path("bad.exe")));
    // After a failed compile the status bar stays empty; the message belongs to success, which the
    // second click brings with an empty report.
    QCOMPARE(f.frame->statusBar()->currentMessage(), QString());
    make->setReport(QByteArray());
    click(build().compileWindow(), "Command3");
    QVERIFY(!build().compileWindow()->isVisible());
    QCOMPARE(f.frame->statusBar()->currentMessage(), "Compiled to " + f.path("bad.exe"));
}

void BuildTest::projectCompileErrorIsShown() {
    const QString D = f.dir->path();
    loadProject({{"main.bas", "GOTO x\r\n"}});
    make->setReport("1\r\nObject not defined\r\n" + (D + "/main.bas").toLocal8Bit() + "\r\n");
    QVERIFY(f.trigger("compileprog"));
    build().compileWindow()->name()->setText(f.path("x.exe"));
    click(build().compileWindow(), "Command3");
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    // The name comes from the third line of the report, not from a caption remembered by the
    // build.
    QCOMPARE(labelText(w, "Label8"), D + "/main.bas");
    QCOMPARE(labelText(w, "Label5"), QString("Object not defined"));
    QVERIFY(build().compileWindow()->isVisible());
}

void BuildTest::projectOptionsWindow() {
    loadProject({{"main.bas", "PRINT 1\r\n"}});
    QVERIFY(f.trigger("poptions"));
    ProjectOptions* w = build().optionsWindow();
    QVERIFY(w->isVisible());
    QVERIFY(!f.frame->isEnabled());
    QCOMPARE(w->objectName(), QString("ProjectOptions"));
    QCOMPARE(w->windowTitle(), QString("Project Options"));
    QCOMPARE(labelText(w, "Label1"), QString("Temp String Size"));
    QCOMPARE(labelText(w, "Label2"), QString("Max Objects"));
    QCOMPARE(w->tempStringSize()->objectName(), QString("Text1"));
    // The boxes stand in the opposite order to the project file: Text1 is the third line of the
    // file (64000), Text2 the second (100).
    QCOMPARE(w->tempStringSize()->text(), QString("64000"));
    QCOMPARE(w->maxObjects()->objectName(), QString("Text2"));
    QCOMPARE(w->maxObjects()->text(), QString("100"));
    QCOMPARE(w->findChild<QPushButton*>("Command1")->text(), QString("Set"));
    QVERIFY(w->findChild<QPushButton*>("Command1")->isDefault());
    QCOMPARE(w->findChild<QPushButton*>("Command2")->text(), QString("Cancel"));

    // Cancel changes nothing; the next showing shows the options again.
    w->tempStringSize()->setText("1000");
    click(w, "Command2");
    QVERIFY(!w->isVisible());
    QVERIFY(f.frame->isEnabled());
    QCOMPARE(f.frame->projectData().tempStringSize, QString("64000"));
    QVERIFY(f.trigger("poptions"));
    QCOMPARE(w->tempStringSize()->text(), QString("64000"));

    // Set takes the texts as typed.
    w->tempStringSize()->setText("1000");
    w->maxObjects()->setText(" 250 ");
    click(w, "Command1");
    QVERIFY(!w->isVisible());
    QVERIFY(f.frame->isEnabled());
    QCOMPARE(f.frame->projectData().tempStringSize, QString("1000"));
    // The blanks around 250 pass the range check and are kept in the project data; the text is not
    // trimmed.
    QCOMPARE(f.frame->projectData().maxObjects, QString(" 250 "));

    // The close box frees the frame and sets nothing.
    QVERIFY(f.trigger("poptions"));
    w->tempStringSize()->setText("5");
    w->close();
    QVERIFY(f.frame->isEnabled());
    QCOMPARE(f.frame->projectData().tempStringSize, QString("1000"));
}

void BuildTest::projectOptionsRefuseWhatTheCompilerRefuses_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("message"); // "" when Set takes them
    // The limits are the largest signed 32-bit and 16-bit values. The rows try each limit itself,
    // which is taken, and the number one above it, which is refused.
    const QString sizeMessage = "Temp String Size must be a whole number from 1 to 2147483647.";
    const QString maxMessage = "Max Objects must be a whole number from 1 to 32767.";
    QTest::newRow("letters as size") << "abc" << "100" << sizeMessage;
    QTest::newRow("empty size") << "" << "100" << sizeMessage;
    QTest::newRow("zero size") << "0" << "100" << sizeMessage;
    QTest::newRow("negative size") << "-5" << "100" << sizeMessage;
    QTest::newRow("fraction as size") << "1.5" << "100" << sizeMessage;
    QTest::newRow("size too big") << "2147483648" << "100" << sizeMessage;
    QTest::newRow("largest size") << "2147483647" << "100" << "";
    QTest::newRow("letters as max") << "64000" << "x1" << maxMessage;
    QTest::newRow("max too big") << "64000" << "32768" << maxMessage;
    QTest::newRow("largest max") << "64000" << "32767" << "";
    QTest::newRow("smallest of both") << "1" << "1" << "";
    // The size is checked first and the check stops there, so one message appears and it names the
    // upper box.
    QTest::newRow("both wrong: the size is named") << "a" << "b" << sizeMessage;
}

void BuildTest::projectOptionsRefuseWhatTheCompilerRefuses() {
    // A value the compiler's -s or -max would refuse is not kept (it would
    // end in a compile error without a line); the message names the box,
    // and the window stays with that box to correct.
    QFETCH(QString, size);
    QFETCH(QString, max);
    QFETCH(QString, message);
    loadProject({{"main.bas", "PRINT 1\r\n"}});
    QVERIFY(f.trigger("poptions"));
    ProjectOptions* w = build().optionsWindow();
    w->tempStringSize()->setText(size);
    w->maxObjects()->setText(max);
    click(w, "Command1");
    if (message.isEmpty()) {
        QVERIFY(f.dialogs.messages().isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(f.frame->projectData().tempStringSize, size);
        QCOMPARE(f.frame->projectData().maxObjects, max);
        return;
    }
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto m = f.dialogs.messages().first();
    QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(m.title, QString("Project Options"));
    QCOMPARE(m.text, message);
    QVERIFY(w->isVisible());
    QVERIFY(!f.frame->isEnabled());
    // A refusal sets neither value: the project still has the numbers written by loadProject().
    QCOMPARE(f.frame->projectData().tempStringSize, QString("64000"));
    QCOMPARE(f.frame->projectData().maxObjects, QString("100"));
    // The first word of the expected message tells which box must have the focus.
    QLineEdit* wrong = message.startsWith("Temp") ? w->tempStringSize() : w->maxObjects();
    // Asks the window for its own focus widget, so the check does not depend on which window is
    // active on the screen.
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(wrong));
    click(w, "Command2");
}

void BuildTest::projectOptionsShowTheLoadedProject() {
    // A project file with options of its own: the window shows them, and
    // "Set" without a change keeps them.
    const QString main = f.writeFile("main.bas", "PRINT 1\r\n");
    // The numbers differ from those loadProject() writes, so values shown by default could not
    // pass for values read from the file: 700 is Max Objects, 1200 Temp String Size.
    const QString ovp = f.writeFile("own.ovp", "Orvik Studio Project File\r\n700\r\n1200\r\n"
                                               "[Basic Files]\r\n" + main.toLocal8Bit() +
                                               "\r\n[Assembly Files]\r\n");
    // The entry cannot be triggered without a project, and trigger() tells so by returning false.
    QVERIFY(f.trigger("poptions") == false); // no project yet
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("lproject"));
    QVERIFY(f.trigger("poptions"));
    ProjectOptions* w = build().optionsWindow();
    QCOMPARE(w->tempStringSize()->text(), QString("1200"));
    QCOMPARE(w->maxObjects()->text(), QString("700"));
    click(w, "Command1");
    QCOMPARE(f.frame->projectData().tempStringSize, QString("1200"));
    QCOMPARE(f.frame->projectData().maxObjects, QString("700"));
}

void BuildTest::projectOptionsReachTheProjectFile() {
    const QString ovp = loadProject({{"main.bas", "PRINT 1\r\n"}});
    QVERIFY(f.trigger("poptions"));
    build().optionsWindow()->tempStringSize()->setText("32000");
    build().optionsWindow()->maxObjects()->setText("500");
    click(build().optionsWindow(), "Command1");
    // Running saves the project first: the driver reads the options there.
    QVERIFY(f.trigger("runp"));
    QVERIFY(make->ran());
    const QByteArray file = FakeMake::read(ovp);
    // Set changes the project data, and the save before the run carries it to the file. There Max
    // Objects (500) comes first, although the window has Temp String Size on top.
    QVERIFY2(file.startsWith("Orvik Studio Project File\r\n500\r\n32000\r\n[Basic Files]\r\n"),
             file.constData());
}

void BuildTest::runWaitsForTheDriver() {
    // The driver empties the report, works a while, then writes the error:
    // read too early, the report would say there was none.
    QVERIFY(newDocument("PRINT 1"));
    make->setSlow();
    make->setReport("1\r\nlate error\r\n");
    QVERIFY(f.trigger("runp"));
    ShowErrors* w = shownErrors();
    QVERIFY(w);
    QCOMPARE(labelText(w, "Label5"), QString("late error"));
}

void BuildTest::environmentIsLockedDuringARun() {
    // While the driver works the environment goes on but takes nothing:
    // no key reaches the document, no second run starts; the status bar
    // says why. Afterwards the keyboard is the document's again.
    Editor* e = newDocument("PRINT 1");
    QVERIFY(e);
    e->text()->setFocus();
    make->setHeld();
    // The action is triggered directly because the test must look at the state during the run; the
    // helper used elsewhere comes back when the run is over.
    f.entry("runp")->trigger();
    QVERIFY(build().busy());
    // The driver is a process of its own and needs a moment to start. Its id appears once it is
    // held, and from then on the locked state is steady enough to check.
    QTRY_VERIFY(make->heldPid() > 0);
    QVERIFY(!f.frame->isEnabled());
    auto* label = f.frame->findChild<QLabel*>("runningLabel");
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), RunLock::RunningText);
    QTest::keyClicks(e->text(), "xy");
    QTest::keyClick(e->text(), Qt::Key_F5);
    // Triggers both actions themselves, past keyboard and mouse; the run count checked below must
    // still be one.
    f.entry("runp")->trigger();
    f.button("Run")->trigger();
    QCOMPARE(e->text()->crlfText(), QString("PRINT 1"));
    make->letGo();
    QVERIFY(f.waitForBuild());
    QCOMPARE(make->runs(), 1);
    QVERIFY(f.frame->isEnabled());
    QVERIFY(!label->isVisible());
    // Disabling the frame takes the focus from the editor, so it has to be given back when the
    // lock ends; otherwise the next key would go nowhere.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->text()));
    QTest::keyClicks(e->text(), "z");
    QVERIFY(e->text()->crlfText().contains('z'));
}

void BuildTest::compileLocksTheEnvironmentToo() {
    // "Create Exe" returns at once; until the driver ends the compile
    // window and the frame take nothing, and the status bar says why.
    Editor* e = newDocument("PRINT 1");
    QVERIFY(e);
    make->setHeld();
    QVERIFY(f.trigger("compileprog"));
    CompileWindow* w = build().compileWindow();
    w->name()->setText(f.path("x.exe"));
    // Pressed without click(), which would wait for a driver that is still held.
    QTest::mouseClick(w->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QVERIFY(build().busy());
    QTRY_VERIFY(make->heldPid() > 0);
    QVERIFY(!w->isEnabled());
    auto* label = f.frame->findChild<QLabel*>("runningLabel");
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), RunLock::CompilingText);
    QTest::keyClicks(w->name(), "zz");
    QCOMPARE(w->name()->text(), f.path("x.exe"));
    make->letGo();
    QVERIFY(f.waitForBuild());
    QCOMPARE(make->runs(), 1);
    // Compiled: the window goes and the frame is free again.
    QVERIFY(!w->isVisible());
    // Checked although the window is hidden: the same window is shown for the next compile and
    // must not come back disabled.
    QVERIFY(w->isEnabled());
    QVERIFY(f.frame->isEnabled());
    QVERIFY(!label->isVisible());
}

void BuildTest::closingDuringARunAsks_data() {
    QTest::addColumn<bool>("end");
    QTest::newRow("the program goes on") << false;
    QTest::newRow("the program is ended") << true;
}

void BuildTest::closingDuringARunAsks() {
    QFETCH(bool, end);
    QVERIFY(openDocument("p.bas", "PRINT 1\r\n"));
    make->setHeld();
    f.entry("runp")->trigger();
    QTRY_VERIFY(make->heldPid() > 0);
    // Kept in a variable, because the process is looked up again after it may have ended.
    const qint64 pid = make->heldPid();
    // Puts a temporary program in place by hand, so that its removal after Yes has something to
    // remove.
    FakeMake::write(A() + "/ov~tmp.exe", "MZ");
    f.dialogs.answer(end ? Answer::Yes : Answer::No);
    // close() asks its question before it returns, so the answer is queued above. It returns true
    // for Yes and false for No, when the frame stays open.
    QCOMPARE(f.frame->close(), end);
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto ask = f.dialogs.messages().first();
    QCOMPARE(ask.icon, Icon::Question);
    QCOMPARE(ask.buttons, DialogService::Buttons::YesNo);
    QCOMPARE(ask.title, QString("Program running"));
    QCOMPARE(ask.text, QString("A program is still running.\r\nEnd it and close Orvik Studio ?"));
    if (!end) {
        // Still running, still locked.
        QVERIFY(build().busy());
        QVERIFY(!f.frame->isEnabled());
        QVERIFY(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
        // The held driver has to be let go, or the wait below and the end of the test would have a
        // running process on their hands.
        make->letGo();
        QVERIFY(f.waitForBuild());
        return;
    }
    QVERIFY(!build().busy());
    // An ended process keeps its entry in /proc until its parent has waited for it, so this shows
    // both that the driver is gone and that its end was collected.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
    QVERIFY(!QFile::exists(A() + "/ov~tmp.bas"));
    QVERIFY(!QFile::exists(A() + "/ov~tmp.exe"));
    // No report is read for a run that was ended.
    QVERIFY(!shownErrors());
}

void BuildTest::missingDriverIsReported() {
    QVERIFY(newDocument("PRINT 1"));
    make->setReport("9\r\nan old report\r\n");
    QFile::copy(make->file("fake-report"), make->file("errfound.log"));
    make->remove();
    QVERIFY(f.trigger("runp"));
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto m = f.dialogs.messages().first();
    QCOMPARE(m.icon, Icon::Stop);
    QCOMPARE(m.title, QString("Can't run"));
    QVERIFY2(m.text.contains(A() + "/make"), qPrintable(m.text));
    // The old report is not taken for this run's.
    QVERIFY(!shownErrors());
    // The source was written before the start of the driver failed, so it has to be removed on
    // this path too.
    QVERIFY(!QFile::exists(make->file("ov~tmp.bas")));
}

void BuildTest::unwritableSourceIsReported() {
    QVERIFY(newDocument("PRINT 1"));
    // A directory of that name makes opening the file for writing fail for any user, root
    // included, where removed write permission would not stop root.
    QVERIFY(QDir(A()).mkdir("ov~tmp.bas")); // a directory in the file's place
    QVERIFY(f.trigger("runp"));
    QVERIFY(!make->ran());
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto m = f.dialogs.messages().first();
    QCOMPARE(m.icon, Icon::Stop);
    QCOMPARE(m.title, QString("Can't run"));
    QVERIFY2(m.text.contains(A() + "/ov~tmp.bas"), qPrintable(m.text));

    f.dialogs.clearCalls();
    QVERIFY(f.trigger("compileprog"));
    click(build().compileWindow(), "Command3");
    // The compile writes the same temporary source and stops at the same point, before the driver;
    // only the title of the message differs.
    QVERIFY(!make->ran());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().first().title, QString("Can't compile"));
    QVERIFY(build().compileWindow()->isVisible());
}

void BuildTest::unsavedProjectIsNotBuilt() {
    const QString ovp = loadProject({{"main.bas", "PRINT 1\r\n"}});
    // The project file cannot be written: the driver would read the old one.
    QVERIFY(QFile::remove(ovp));
    // A directory takes the place of the project file, so the save before the build fails. The
    // file has to be removed first, since a directory cannot be made over it.
    QVERIFY(QDir().mkdir(ovp));
    QVERIFY(f.trigger("runp"));
    QVERIFY(!make->ran());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().first().icon, Icon::Stop);
    QVERIFY(f.trigger("compileprog"));
    click(build().compileWindow(), "Command3");
    QVERIFY(!make->ran());
    // The failed save stops a compile as well, and the window stays open as after any compile that
    // did not succeed.
    QVERIFY(build().compileWindow()->isVisible());
}

// A character an 8-bit file cannot hold would reach the program as "?":
// the build asks first, both for a single document and for a project file.
void BuildTest::textBeyondEightBitsIsBuiltOnlyWhenConfirmed() {
    Editor* e = newDocument(QString::fromUtf8("PRINT \"\u20ac\"\r\n"));
    QVERIFY(e);
    f.dialogs.answer(Answer::No);
    QVERIFY(f.trigger("runp"));
    QVERIFY(!make->ran());
    // The question is the last line of a longer message; section() with -1 picks what follows the
    // last CR LF.
    QCOMPARE(f.dialogs.messages().last().text.section("\r\n", -1), QString("Build anyway ?"));
    f.dialogs.answer(Answer::Yes);
    QVERIFY(f.trigger("runp"));
    QVERIFY(make->ran());
    // The euro sign has become a single "?" byte. The first CR LF is the document's own, the
    // second the one added to the temporary source.
    QCOMPARE(make->seenSource(), QByteArray("PRINT \"?\"\r\n\r\n"));
    // Queued for the questions that loading the project asks about the changed document; they are
    // used up in this order.
    f.dialogs.answer(Answer::Yes); // close all windows?
    f.dialogs.answer(Answer::No);  // save changes?

    // In a project the file is saved first; refusing stops the build.
    loadProject({{"main.bas", "PRINT 1\r\n"}});
    // Clears the record of the confirmed run above, so that ran() speaks for the project alone.
    make->forget();
    // Of the two characters U+00A0 fits into Latin-1 and U+03C0 does not, so the second is what
    // calls for the question.
    f.activeText()->insertPlainText(QString::fromUtf8("\u00a0\u03c0"));
    f.dialogs.answer(Answer::No);
    QVERIFY(f.trigger("runp"));
    QVERIFY(!make->ran());
    QCOMPARE(f.dialogs.messages().last().text.section("\r\n", -1), QString("Save anyway ?"));
    // The file on disk is untouched: the question comes before anything is written.
    QCOMPARE(FakeMake::read(f.path("main.bas")), QByteArray("PRINT 1\r\n"));
}

void BuildTest::readOnlyAppDirKeepsFilesPerUser_data() {
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("itself");
    // A writable copy of the user's holds the editor's files itself.
    QTest::newRow("a copy in /opt") << "/opt/kit" << true << true;
    QTest::newRow("the build tree") << "/home/u/orvik/build/bin" << true << true;
    // The test for an installed copy must compare with the slash, "/usr/": a bare "/usr" would
    // also match /usrkit.
    QTest::newRow("a name that only begins like /usr") << "/usrkit/bin" << true << true;
    // An installed one sends them to the user's own directory, even when
    // the user could write there (root).
    QTest::newRow("read-only copy") << "/opt/kit" << false << false;
    QTest::newRow("package, ordinary user") << "/usr/lib/orvik" << false << false;
    // Writable and still not used: a place under /usr/ is turned down whoever the user is, and
    // elsewhere the writable flag decides.
    QTest::newRow("package, root") << "/usr/lib/orvik" << true << false;
    QTest::newRow("local installation, root") << "/usr/local/lib/orvik" << true << false;
}

void BuildTest::readOnlyAppDirKeepsFilesPerUser() {
    QFETCH(QString, appDir);
    QFETCH(bool, writable);
    QFETCH(bool, itself);
    // The path and the writable flag are passed in, so the rows can name directories that do not
    // exist and play root without being root.
    const QString dir = AppDir::dataDirFor(appDir, writable);
    if (itself) {
        QCOMPARE(dir, appDir);
        return;
    }
    // The user's directory, which exists afterwards.
    QVERIFY(!dir.isEmpty());
    QVERIFY(!dir.startsWith(appDir));
    QVERIFY(!dir.startsWith("/usr/"));
    QCOMPARE(dir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The call creates the directory when it is missing, so its caller can write there at once.
    QVERIFY(QFileInfo(dir).isDir());
}

QTEST_MAIN(BuildTest)
#include "tst_build.moc"
