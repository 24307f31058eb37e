// The five user tools: the settings file, the Tools menu, starting a tool
// and the customisation window.
#include "fakemake.h"
#include "fixture.h"

#include "Editor/codeedit.h"
#include "Main/mainframe.h"
#include "Settings/tools.h"
#include "customizetools/customizetools.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

using Icon = DialogService::Icon;

// Unlike a test of the plain frame, init starts nothing here: the settings are read at start-up,
// so a test first writes its settings file and then calls restart(). Closing the frame writes the
// values back.
class ToolsTest : public QObject {
    Q_OBJECT
    Fixture f;
    // Must outlive the frame, because closing the frame writes the settings file into this
    // directory. It is made anew for every test, so no settings carry over.
    std::unique_ptr<FakeMake> app; // the application directory

    // Valid only after restart(), since there is no frame before it.
    Tools& tools() const { return f.frame->tools(); }
    QString settings() const { return app->file("ovstudio.ini"); }
    void restart();
    // The fifteen lines, CR LF ended.
    static QByteArray lines(const QList<QByteArray>& values);
    CustomizeTools* openCustomize();
    void click(QWidget* w, const char* name);

private slots:
    void init();
    void cleanup();

    void withoutSettingsNoTools();
    void settingsFileGivesTheMenu();
    void valuesAreWholeLines_data();
    void valuesAreWholeLines();
    void shortFileKeepsTheMenu();
    void shutDownWritesFifteenLines();
    void roundTrip();
    void failedWriteIsReported();
    void runToolDoesNotWait();
    void runToolFindsBareNames();
    void ctrlF2StartsToolTwo();
    void runToolFailure_data();
    void runToolFailure();
    void customizeWindow();
    void showingFillsTheBoxes();
    void scrollBarShowsTool();
    void numberBox_data();
    void numberBox();
    void applyThenCloseBox();
    void closeUpdatesTheMenu();
    void typedValuesAreNotDroppedSilently();
};

void ToolsTest::init() {
    app = std::make_unique<FakeMake>();
}

void ToolsTest::cleanup() {
    // There is no frame if a test ends before its first restart(). The check comes last because
    // QVERIFY2 returns at once, and the directory has to be dropped even when there are problems.
    const QStringList problems = f.frame ? f.finish() : QStringList();
    app.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// On the first call there is no frame and it just starts one. Later calls close the old frame,
// which writes the settings, before the new one reads them, so they act as a full round trip
// through the file.
void ToolsTest::restart() {
    if (f.frame) {
        f.frame->close();
        const QStringList problems = f.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
    f.start();
}

// Three lines for each tool, in the order name, path, parameters: tool n starts at index 3 * (n -
// 1), so tool 3 starts at 6. Missing values become empty lines; one value gives one filled line
// and 14 empty ones.
QByteArray ToolsTest::lines(const QList<QByteArray>& values) {
    QByteArray bytes;
    for (int i = 0; i < 15; ++i)
        bytes += (i < values.size() ? values[i] : QByteArray()) + "\r\n";
    return bytes;
}

// Null tells that the command did not run. Later openings show the same window again, so a pointer
// from the first call stays usable after the window is closed.
CustomizeTools* ToolsTest::openCustomize() {
    if (!f.trigger("addtools"))
        return nullptr;
    return tools().customizeWindow();
}

// Goes by object name: Command2 is Apply and Command1 is Close. A failed check returns from this
// helper alone, not from the calling test.
void ToolsTest::click(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void ToolsTest::withoutSettingsNoTools() {
    restart();
    for (int n = 1; n <= 5; ++n) {
        QAction* a = f.entry(QStringLiteral("tool(%1)").arg(n));
        QCOMPARE(a->text(), QString("No tool"));
        QVERIFY(!a->isEnabled());
        QCOMPARE(tools().name(n), QString());
    }
}

void ToolsTest::settingsFileGivesTheMenu() {
    // Tool 2's three lines are empty. They still hold its place, so the Viewer at index 6 stays
    // tool 3 and does not move up.
    FakeMake::write(settings(), lines({"Editor", "/tools/ed", "-x file", "", "", "", "Viewer",
                                       "/tools/view", ""}));
    restart();
    QCOMPARE(f.entry("tool(1)")->text(), QString("Editor"));
    QVERIFY(f.entry("tool(1)")->isEnabled());
    QCOMPARE(f.entry("tool(2)")->text(), QString("No tool"));
    QVERIFY(!f.entry("tool(2)")->isEnabled());
    QCOMPARE(f.entry("tool(3)")->text(), QString("Viewer"));
    QVERIFY(f.entry("tool(3)")->isEnabled());
    QCOMPARE(tools().path(1), QString("/tools/ed"));
    QCOMPARE(tools().params(1), QString("-x file"));
    QCOMPARE(tools().path(3), QString("/tools/view"));
}

// A value is its line with blanks and tabs trimmed off both ends. Commas, quotes and inner blanks
// are plain characters, not separators.
void ToolsTest::valuesAreWholeLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QByteArray("Editor") << "Editor";
    QTest::newRow("blanks around") << QByteArray("   Editor  ") << "Editor";
    QTest::newRow("tab around") << QByteArray("\tEditor\t") << "Editor";
    QTest::newRow("comma") << QByteArray("Edit, then save") << "Edit, then save";
    QTest::newRow("quotes stay") << QByteArray("\"quoted\"") << "\"quoted\"";
    QTest::newRow("blanks inside") << QByteArray("My  Tool") << "My  Tool";
    // The literal is split because d is a hex digit and would otherwise be read as part of the
    // \xc9 escape.
    QTest::newRow("8-bit") << QByteArray("\xc9" "diteur") << QString::fromLatin1("\xc9" "diteur");
}

void ToolsTest::valuesAreWholeLines() {
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    // The value as tool 1's name and tool 2's parameters; the values after
    // it stay in their places.
    FakeMake::write(settings(), lines({line, "/p1", "a", "T2", "/p2", line, "T3", "/p3", "c"}));
    restart();
    QCOMPARE(tools().name(1), value);
    QCOMPARE(tools().path(1), QString("/p1"));
    QCOMPARE(tools().params(1), QString("a"));
    QCOMPARE(tools().name(2), QString("T2"));
    QCOMPARE(tools().params(2), value);
    QCOMPARE(tools().name(3), QString("T3"));
    QCOMPARE(tools().params(3), QString("c"));
    QCOMPARE(f.entry("tool(1)")->text(), value);
}

void ToolsTest::shortFileKeepsTheMenu() {
    // Four lines: tool 1 and tool 2's name are read, then the file ends.
    FakeMake::write(settings(), "One\r\n/p1\r\n-a\r\nTwo\r\n");
    restart();
    QCOMPARE(tools().name(1), QString("One"));
    QCOMPARE(tools().params(1), QString("-a"));
    QCOMPARE(tools().name(2), QString("Two"));
    QCOMPARE(tools().path(2), QString());
    // The values read before the end of the file are kept, but the menu is not filled from an
    // incomplete file: even tool 1, read in full, has no entry.
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(f.entry(QStringLiteral("tool(%1)").arg(n))->text(), QString("No tool"));
}

void ToolsTest::shutDownWritesFifteenLines() {
    restart();
    tools().setTool(1, "Editor", "/tools/ed", "-x");
    tools().setTool(4, "Four", "/opt/four tool/run", "\"a b\", c");
    // Closing is what writes the file; setTool alone changes the values in memory.
    f.frame->close();
    // Tool 4 fills the lines at index 9 to 11. Its quotes and comma are written as they stand,
    // without escaping.
    QCOMPARE(FakeMake::read(settings()),
             lines({"Editor", "/tools/ed", "-x", "", "", "", "", "", "", "Four",
                    "/opt/four tool/run", "\"a b\", c", "", "", ""}));
    QVERIFY(f.dialogs.calls().isEmpty());
}

void ToolsTest::roundTrip() {
    restart();
    tools().setTool(2, "Lint, strict", "/opt/lint,v2/lint", "-a, -b");
    // The empty parameters of tool 5 are the fifteenth line. It has to be written all the same, or
    // the file would be short and the next start would leave the menu unfilled.
    tools().setTool(5, "Last", "/bin/true", "");
    restart();
    QCOMPARE(tools().name(2), QString("Lint, strict"));
    QCOMPARE(tools().path(2), QString("/opt/lint,v2/lint"));
    QCOMPARE(tools().params(2), QString("-a, -b"));
    QCOMPARE(tools().name(5), QString("Last"));
    QCOMPARE(tools().path(5), QString("/bin/true"));
    QCOMPARE(f.entry("tool(2)")->text(), QString("Lint, strict"));
    QCOMPARE(f.entry("tool(5)")->text(), QString("Last"));
    QVERIFY(!f.entry("tool(1)")->isEnabled());
}

void ToolsTest::failedWriteIsReported() {
    restart();
    // Made after the start, so that only the write at shut-down meets it. A directory cannot be
    // opened as a file, whatever rights the user has.
    QVERIFY(QDir(app->appDir()).mkdir("ovstudio.ini")); // a directory in the file's place
    f.frame->close();
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto m = f.dialogs.messages().first();
    QCOMPARE(m.icon, Icon::Stop);
    QVERIFY2(m.text.contains(settings()), qPrintable(m.text));
}

void ToolsTest::runToolDoesNotWait() {
    // The tool writes its words, then waits to be released before it ends.
    const QString out = app->file("tool-out");
    const QString release = app->file("tool-release");
    const QString done = app->file("tool-done");
    const QString script = app->file("my tool");
    // The script puts each argument on a line of its own, then looks for the release file every
    // 0.1 seconds. It gives up after 100 rounds, about 10 seconds, so a failed test does not leave
    // it running.
    FakeMake::write(script, ("#!/bin/sh\n"
                             "for w in \"$@\"; do printf '%s\\n' \"$w\"; done > '" + out + "'\n"
                             "n=0; while [ ! -e '" + release + "' ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n+1)); done\n"
                             ": > '" + done + "'\n").toLocal8Bit());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The blank in the script's own name does not split the path. The parameters are split at
    // blanks, except inside double quotes, and the quotes are dropped: three arguments.
    FakeMake::write(settings(), lines({"Mine", script.toLocal8Bit(), "-a \"two words\" b"}));
    restart();
    QVERIFY(f.trigger("tool(1)"));
    QVERIFY(!QFile::exists(done)); // back before the tool ended
    // Waits for the last word, so the comparison below does not meet a half-written file.
    QTRY_VERIFY_WITH_TIMEOUT(FakeMake::read(out).endsWith("b\n"), 10000);
    QCOMPARE(FakeMake::read(out), QByteArray("-a\ntwo words\nb\n"));
    FakeMake::write(release, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
    QVERIFY(f.dialogs.calls().isEmpty());
}

void ToolsTest::runToolFindsBareNames() {
    // "sh" alone is found on the search path.
    const QString out = app->file("made-by-sh");
    // The double quotes make everything after -c one argument; the single quotes inside are left
    // for the shell.
    FakeMake::write(settings(), lines({"Shell", "sh", ("-c \": > '" + out + "'\"").toLocal8Bit()}));
    restart();
    QVERIFY(f.trigger("tool(1)"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QVERIFY(f.dialogs.calls().isEmpty());
}

void ToolsTest::ctrlF2StartsToolTwo() {
    const QString one = app->file("one-ran");
    const QString two = app->file("two-ran");
    // Each tool leaves a file of its own, so the test can tell which one ran.
    FakeMake::write(settings(), lines({"One", "sh", ("-c \": > '" + one + "'\"").toLocal8Bit(),
                                       "Two", "sh", ("-c \": > '" + two + "'\"").toLocal8Bit()}));
    restart();
    f.trigger("new");
    QVERIFY(f.activeText());
    f.activeText()->setFocus();
    // The key goes to the text with the focus, so this also shows that the editor lets it through
    // to the menu. F2 without Ctrl belongs to another entry.
    QTest::keyClick(f.activeText(), Qt::Key_F2, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(two), 10000);
    QVERIFY(!QFile::exists(one));
}

void ToolsTest::runToolFailure_data() {
    QTest::addColumn<QString>("path"); // %A: the application directory
    QTest::newRow("no such file") << "%A/missing/tool";
    QTest::newRow("a directory") << "%A";
    // The settings file serves as the target: the test writes it just before the start, so it
    // exists but is no program.
    QTest::newRow("not executable") << "%A/ovstudio.ini";
    QTest::newRow("bare name not on the path") << "no-such-tool-anywhere";
}

void ToolsTest::runToolFailure() {
    QFETCH(QString, path);
    path.replace("%A", app->appDir());
    FakeMake::write(settings(), lines({"Broken", path.toLocal8Bit(), "x"}));
    restart();
    // The command itself runs, so trigger reports true; the failed start shows in the one message,
    // titled with the tool's name.
    QVERIFY(f.trigger("tool(1)"));
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto m = f.dialogs.messages().first();
    QCOMPARE(m.title, QString("Broken"));
    QVERIFY2(m.text.contains(path), qPrintable(m.text));
}

void ToolsTest::customizeWindow() {
    restart();
    CustomizeTools* w = openCustomize();
    QVERIFY(w && w->isVisible());
    QVERIFY(!f.frame->isEnabled());
    QCOMPARE(w->objectName(), QString("customizetools"));
    QCOMPARE(w->windowTitle(), QString("Customize Tools"));
    QCOMPARE(w->number()->objectName(), QString("Text1"));
    // No leading blank at the first showing. Once the scroll bar has moved, the box reads " 2"
    // with a blank in front.
    QCOMPARE(w->number()->text(), QString("1"));
    QCOMPARE(w->scrollBar()->objectName(), QString("HScroll1"));
    // The range matches the five tools, so the bar's value is the tool number itself.
    QCOMPARE(w->scrollBar()->minimum(), 1);
    QCOMPARE(w->scrollBar()->maximum(), 5);
    QCOMPARE(w->scrollBar()->value(), 1);
    QCOMPARE(w->findChild<QLabel*>("Label3")->text(), QString("Program Name"));
    QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("Program Location:"));
    QCOMPARE(w->findChild<QLabel*>("Label2")->text(), QString("Parameters"));
    QCOMPARE(w->toolName()->objectName(), QString("Text4"));
    QCOMPARE(w->location()->objectName(), QString("Text2"));
    QCOMPARE(w->parameters()->objectName(), QString("Text3"));
    QCOMPARE(w->findChild<QPushButton*>("Command2")->text(), QString("Apply"));
    QVERIFY(w->findChild<QPushButton*>("Command2")->isDefault());
    QCOMPARE(w->findChild<QPushButton*>("Command1")->text(), QString("Close"));
    QCOMPARE(w->toolName()->text(), QString());
}

void ToolsTest::showingFillsTheBoxes() {
    // Apply is the default button: pressed at once, it must not empty the
    // tool shown.
    FakeMake::write(settings(), lines({"One", "/p1", "a", "Two", "/p2", "b"}));
    restart();
    CustomizeTools* w = openCustomize();
    QVERIFY(w);
    QCOMPARE(w->toolName()->text(), QString("One"));
    QCOMPARE(w->location()->text(), QString("/p1"));
    QCOMPARE(w->parameters()->text(), QString("a"));
    click(w, "Command2");
    QCOMPARE(tools().name(1), QString("One"));
    QCOMPARE(tools().path(1), QString("/p1"));
    // Typed and not applied, then closed: the next showing shows tool 2 as
    // it is stored.
    w->scrollBar()->setValue(2);
    w->toolName()->setText("not applied");
    // Closing the window itself drops what was typed; the Close button would apply it.
    w->close();
    QVERIFY(openCustomize());
    QCOMPARE(w->number()->text(), QString(" 2"));
    QCOMPARE(w->toolName()->text(), QString("Two"));
}

void ToolsTest::scrollBarShowsTool() {
    FakeMake::write(settings(), lines({"One", "/p1", "a", "Two", "/p2", "b", "Three", "/p3", "c"}));
    restart();
    CustomizeTools* w = openCustomize();
    QVERIFY(w);
    w->scrollBar()->setValue(3);
    QCOMPARE(w->number()->text(), QString(" 3"));
    QCOMPARE(w->toolName()->text(), QString("Three"));
    QCOMPARE(w->location()->text(), QString("/p3"));
    QCOMPARE(w->parameters()->text(), QString("c"));
    // Tool 4 has no values, so the boxes must be emptied and not go on showing those of tool 3.
    w->scrollBar()->setValue(4);
    QCOMPARE(w->number()->text(), QString(" 4"));
    QCOMPARE(w->toolName()->text(), QString());
}

// The number at the start of the text counts and what follows it is ignored. Anything outside 1 to
// 5, or no number at all, leaves the window as it is.
void ToolsTest::numberBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tool"); // 0: nothing changes
    QTest::newRow("5") << "5" << 5;
    QTest::newRow("2 with a word after it") << "2x" << 2;
    QTest::newRow("7") << "7" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("a word") << "tool" << 0;
}

void ToolsTest::numberBox() {
    QFETCH(QString, typed);
    QFETCH(int, tool);
    // Tool 5 starts at index 12, after the six empty lines of tools 3 and 4.
    FakeMake::write(settings(), lines({"One", "/p1", "a", "Two", "/p2", "b", "", "", "", "", "", "",
                                       "Five", "/p5", "e"}));
    restart();
    CustomizeTools* w = openCustomize();
    QVERIFY(w);
    w->scrollBar()->setValue(1);
    w->toolName()->setText("typed, not applied");
    // Passes through an empty box, which must change nothing either. The characters then arrive
    // one by one, so "2x" is seen first as "2" and then as "2x", and both mean tool 2.
    w->number()->clear();
    QTest::keyClicks(w->number(), typed);
    if (tool == 0) {
        QCOMPARE(w->scrollBar()->value(), 1);
        // A refused number must not refill the boxes, or the typed name would be lost.
        QCOMPARE(w->toolName()->text(), QString("typed, not applied"));
    } else {
        QCOMPARE(w->scrollBar()->value(), tool);
        QCOMPARE(w->toolName()->text(), tools().name(tool));
        QCOMPARE(w->location()->text(), tools().path(tool));
        // Moving the bar by hand writes " 2" into the box. Doing that here would overwrite the
        // user's text while it is being typed.
        QCOMPARE(w->number()->text(), typed); // what was typed stays
    }
}

void ToolsTest::applyThenCloseBox() {
    restart();
    CustomizeTools* w = openCustomize();
    QVERIFY(w);
    w->scrollBar()->setValue(2);
    w->toolName()->setText("Second");
    w->location()->setText("/bin/second");
    w->parameters()->setText("-v");
    click(w, "Command2"); // Apply
    QCOMPARE(tools().name(2), QString("Second"));
    QCOMPARE(tools().path(2), QString("/bin/second"));
    QCOMPARE(tools().params(2), QString("-v"));
    // The menu shows an applied tool at once.
    QCOMPARE(f.entry("tool(2)")->text(), QString("Second"));
    QVERIFY(f.entry("tool(2)")->isEnabled());
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(f.frame->isEnabled());
    QCOMPARE(f.entry("tool(2)")->text(), QString("Second"));
    // Shown again, the boxes hold the applied values of the same tool.
    QVERIFY(openCustomize());
    QCOMPARE(w->toolName()->text(), QString("Second"));
    QCOMPARE(w->number()->text(), QString(" 2"));
    // The next start reads it from the file.
    w->close();
    // Closes the frame, which writes the file, and starts a new one that reads it.
    restart();
    QCOMPARE(f.entry("tool(2)")->text(), QString("Second"));
}

void ToolsTest::typedValuesAreNotDroppedSilently() {
    // What was typed for a tool is applied when another tool is chosen (by
    // the bar or the number box) and by Close; Escape leaves it unapplied.
    restart();
    CustomizeTools* w = openCustomize();
    QVERIFY(w);
    w->scrollBar()->setValue(1);
    w->toolName()->setText("First");
    w->location()->setText("/bin/first");
    w->scrollBar()->setValue(2);
    // Tool 1 is stored before the boxes are filled for tool 2; in the other order tool 1 would get
    // tool 2's empty values.
    QCOMPARE(tools().name(1), QString("First"));
    QCOMPARE(tools().path(1), QString("/bin/first"));
    QCOMPARE(f.entry("tool(1)")->text(), QString("First"));
    QCOMPARE(w->toolName()->text(), QString());
    w->toolName()->setText("Second");
    w->number()->clear();
    QTest::keyClicks(w->number(), "3");
    QCOMPARE(tools().name(2), QString("Second"));
    QCOMPARE(f.entry("tool(2)")->text(), QString("Second"));
    // The number box moves the bar as well, so both agree on the tool shown.
    QCOMPARE(w->scrollBar()->value(), 3);
    w->toolName()->setText("Third");
    click(w, "Command1"); // Close
    QCOMPARE(tools().name(3), QString("Third"));
    QCOMPARE(f.entry("tool(3)")->text(), QString("Third"));
    QVERIFY(openCustomize());
    // The window opens again on tool 3, the last one chosen, so this text would replace "Third" if
    // Escape applied it.
    w->toolName()->setText("Not kept");
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(tools().name(3), QString("Third"));
    QCOMPARE(f.entry("tool(3)")->text(), QString("Third"));
}

void ToolsTest::closeUpdatesTheMenu() {
    restart();
    CustomizeTools* w = openCustomize();
    QVERIFY(w);
    w->toolName()->setText("First");
    w->location()->setText("/bin/first");
    click(w, "Command2"); // Apply, tool 1
    click(w, "Command1"); // Close
    QVERIFY(!w->isVisible());
    QVERIFY(f.frame->isEnabled());
    QCOMPARE(f.entry("tool(1)")->text(), QString("First"));
    QVERIFY(f.entry("tool(1)")->isEnabled());
    // A tool whose name is cleared goes back to "No tool".
    QVERIFY(openCustomize());
    // The location stays filled: it is the name alone that decides whether the menu shows the
    // tool.
    w->toolName()->clear();
    click(w, "Command2");
    click(w, "Command1");
    QCOMPARE(f.entry("tool(1)")->text(), QString("No tool"));
    QVERIFY(!f.entry("tool(1)")->isEnabled());
}

QTEST_MAIN(ToolsTest)
#include "tst_tools.moc"
