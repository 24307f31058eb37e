// Projects: create, add new and existing files, save (the exact file),
// load (with "[Libraries]", empty lists, invalid files), remove a file,
// close, and the windows a project keeps hidden.
#include "fixture.h"

#include "Addfile/addfile.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/mainframe.h"
#include "Main/projecttree.h"
#include "Project/filenames.h"
#include "Project/project.h"
#include "Project/projectdata.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Answer = DialogService::Answer;

namespace {
// These follow the project state: createProject and loadProject expect them enabled, closeProject
// expects them disabled. "delfile" is not among them, as it depends on the selected node too (see
// nodeClickRule).
const QStringList projectCommands = {"sproject", "saveasproj", "cproject",
                                     "addasm", "addbas", "poptions"};
}

// Answers and file names are queued in the fixture's dialogs before a command is triggered, in the
// order the command will ask for them; afterwards the recorded calls are compared. Tests that
// would end with edited documents close them first with a queued "No".
class ProjectTest : public QObject {
    Q_OBJECT
    Fixture f;

    Addfile* addfile() const { return f.frame->project().addfileWindow(); }
    // The key is "New" or "Exist". For "Exist" the file name must be queued beforehand, because
    // the click on the Add button opens the file dialog at once.
    void addItem(const QString& key) {
        addfile()->select(key);
        QTest::mouseClick(addfile()->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    }
    // Creates a project holding the given files as source entries.
    void createWith(const QStringList& basFiles, const QStringList& asmFiles = {}) {
        // Expects no open documents, or the command would ask first. A failed QVERIFY leaves only
        // this helper; the test is marked as failed, but its own body goes on.
        QVERIFY(f.trigger("nproject"));
        // The window appears with the new project. It is hidden here because "addbas" and "addasm"
        // show it again, each for its own kind of file.
        addfile()->hide();
        // Entries are numbered in the order given, so createWith({a, b}) makes Bas0 from a and
        // Bas1 from b.
        for (const QString& file : basFiles) {
            QVERIFY(f.trigger("addbas"));
            f.dialogs.fileName(file);
            addItem("Exist");
        }
        for (const QString& file : asmFiles) {
            QVERIFY(f.trigger("addasm"));
            f.dialogs.fileName(file);
            addItem("Exist");
        }
    }
    // The tree as text: "key=text" of each node, children indented.
    QStringList treeText() const {
        QStringList result;
        ProjectTree* tree = f.frame->tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            // Key and text are both kept, since they can drift apart: after Bas0 is removed, the
            // line "  Bas1=b.bas" shows that the remaining file kept its old key.
            result << ProjectTree::key(top) + '=' + top->text(0);
            for (int j = 0; j < top->childCount(); ++j)
                result << "  " + ProjectTree::key(top->child(j)) + '=' + top->child(j)->text(0);
        }
        return result;
    }
    // Builds the expected file with the values 100 and 64000. Both section lines are there even
    // for empty lists, and every line ends in CR LF, the last one included.
    QString projectText(const QStringList& bas, const QStringList& asmFiles) const {
        QString text = "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n";
        for (const QString& p : bas)
            text += p + "\r\n";
        text += "[Assembly Files]\r\n";
        for (const QString& p : asmFiles)
            text += p + "\r\n";
        return text;
    }

private slots:
    void init() { f.start(); }
    // Runs after every data row, also after a failed one, and turns whatever finish() reports into
    // a failure of that row.
    void cleanup() {
        const QStringList problems = f.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void createProject();
    void createAsksWhenDocumentsAreOpen_data();
    void createAsksWhenDocumentsAreOpen();
    void addFileWindow();
    void addNewFiles();
    void addExistingFile_data();
    void addExistingFile();
    void addWithoutSelectionDoesNothing();
    void savedProjectHasSevenLines();
    void saveAsksNameOfUnnamedFile();
    void saveAsksAgainAfterCancel();
    void cancelledProjectSaveSavesNothing();
    void loadProject_data();
    void loadProject();
    void loadEmptyListsShowsGroups();
    void relativePathsAreTheProjectFolders_data();
    void relativePathsAreTheProjectFolders();
    void relativePathsStayRelativeInAnotherFolder();
    void unreadableListedFiles();
    void invalidFileLeavesProject_data();
    void invalidFileLeavesProject();
    void loadAsksAndClosesDocuments();
    void removeFile();
    void removeAnsweredNo();
    void removedEntryIsRenumberedOnLoad();
    void nodeClickRule_data();
    void nodeClickRule();
    void hiddenWindowsWhileProjectIsOpen();
    void treeWithoutProjectDoesNothing();
    void windowsLoadHidden();
    void closeProjectAsksAboutHiddenChanges();
    void closeProject();
    void closeAnsweredNo();
    void openIsRefusedInProject();
    void shortFileName_data();
    void shortFileName();
    void isUntitled_data();
    void isUntitled();
};

void ProjectTest::createProject() {
    QVERIFY(f.trigger("nproject"));
    QVERIFY(f.dialogs.calls().isEmpty()); // nothing open: no question
    QCOMPARE(f.caption(), QString("Orvik Studio [Untitled]"));
    QCOMPARE(treeText(), (QStringList{"qBasfiles=Bas Files", "qAsmfiles=Asm Files"}));
    for (const QString& name : projectCommands)
        QVERIFY2(f.entry(name)->isEnabled(), qPrintable(name));
    QVERIFY(addfile()->isVisible());
    // State 1 means a project is open and 0 means none, as closeProject shows.
    QCOMPARE(f.frame->projectData().state, 1);
    // A new project starts out adding source files: addNewFiles adds right after "nproject",
    // without "addbas", and gets the node Bas0.
    QCOMPARE(f.frame->projectData().addKind, 1);
    QCOMPARE(f.frame->projectData().file, QString());
    addfile()->hide();
}

void ProjectTest::createAsksWhenDocumentsAreOpen_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(Answer::Yes);
    QTest::newRow("No") << int(Answer::No);
}

void ProjectTest::createAsksWhenDocumentsAreOpen() {
    QFETCH(int, answer);
    QVERIFY(f.trigger("new"));
    f.dialogs.answer(Answer(answer));
    // Yes closes the unnamed document, which raises a question of its own, so a second answer must
    // follow the first. With No the document stays open and the second question does not come up.
    if (Answer(answer) == Answer::Yes)
        f.dialogs.answer(Answer::No); // "Save changes ?" of the unnamed document
    QVERIFY(f.trigger("nproject"));
    // The first message is the one wanted, because after Yes the save question follows it.
    const auto question = f.dialogs.messages().first();
    QCOMPARE(question.icon, DialogService::Icon::Exclamation);
    QCOMPARE(question.buttons, DialogService::Buttons::YesNo);
    QCOMPARE(question.title, QString("Create Project"));
    QCOMPARE(question.text,
             QString("This will close all windows, are you\r\nsure  you  want  to  create a project ?"));
    if (Answer(answer) == Answer::Yes) {
        QCOMPARE(f.openCount(), 0);
        QCOMPARE(f.frame->projectData().state, 1);
        addfile()->hide();
    } else {
        QCOMPARE(f.openCount(), 1);
        QCOMPARE(f.frame->projectData().state, 0);
        QCOMPARE(f.caption(), QString("Orvik Studio [No Project]"));
        // The refused project left the document open, so it still has to be closed, and its save
        // question needs an answer.
        f.dialogs.answer(Answer::No);
        QVERIFY(f.frame->documents().closeAllDocuments());
    }
}

void ProjectTest::addFileWindow() {
    QVERIFY(f.trigger("nproject"));
    Addfile* w = addfile();
    QCOMPARE(w->objectName(), QString("Addfile"));
    QCOMPARE(w->windowTitle(), QString("Add File"));
    auto* list = w->findChild<QListWidget*>("ListView1");
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QString("New File"));
    QCOMPARE(list->item(1)->text(), QString("Open File"));
    QVERIFY(!list->item(0)->icon().isNull());
    auto* add = w->findChild<QPushButton*>("Command2");
    QCOMPARE(add->text(), QString("Add"));
    QVERIFY(add->isDefault());
    auto* cancel = w->findChild<QPushButton*>("Command1");
    QCOMPARE(cancel->text(), QString("Cancel"));
    // Cancel only hides the window and adds no document.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(w->isHidden());
    QCOMPARE(f.openCount(), 0);
}

void ProjectTest::addNewFiles() {
    QVERIFY(f.trigger("nproject"));
    addItem("New");
    QVERIFY(addfile()->isHidden());
    // New project files take the counter's value before counting on.
    QCOMPARE(f.active()->caption(), QString("Untitled (0)"));
    // A new project file counts as modified from the start, unlike an existing file that was just
    // loaded (see addExistingFile).
    QVERIFY(f.frame->documents().isModified(f.active()->slot()));
    QVERIFY(f.trigger("addbas"));
    // A double-click on the item adds too.
    QListWidget* list = addfile()->list();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // Item rectangles are in the coordinates of the viewport, so the clicks go there and not to
    // the list itself. The single click comes first, as it does with a real mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(f.active()->caption(), QString("Untitled (1)"));
    QVERIFY(f.trigger("new"));
    // Traces the counter: the first project file takes 0 and leaves 1, the second takes 1 and
    // leaves 2. The plain "new" command counts first and then takes the value, which gives 3.
    QCOMPARE(f.active()->caption(), QString("Untitled (3)"));
    QCOMPARE(treeText(), (QStringList{"qBasfiles=Bas Files", "  Bas0=Untitled (0)",
                                      "  Bas1=Untitled (1)", "qAsmfiles=Asm Files"}));
    // The index is the number in the node's key and the value is the slot of its document: Bas0 is
    // in slot 0, Bas1 in slot 1.
    QCOMPARE(f.frame->projectData().basSlots[0], 0);
    QCOMPARE(f.frame->projectData().basSlots[1], 1);
    // Three unnamed documents are open and each asks about saving as it closes, so three answers
    // are queued.
    for (int i = 0; i < 3; ++i)
        f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

void ProjectTest::addExistingFile_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("group");
    QTest::newRow("source") << "addbas" << "All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|"
                            << "Bas0" << "qBasfiles";
    QTest::newRow("assembly") << "addasm" << "All Files (*.*)|*.*|Assembly Files (*.asm)|*.asm|"
                              << "Asm0" << "qAsmfiles";
}

void ProjectTest::addExistingFile() {
    QFETCH(QString, command);
    QFETCH(QString, filter);
    QFETCH(QString, key);
    QFETCH(QString, group);
    // The extension fits neither kind on purpose. The same file ends up under Bas0 or Asm0
    // depending on the command alone.
    const QString file = f.writeFile("lib.txt", "mov ax, 1\r\n");
    QVERIFY(f.trigger("nproject"));
    addfile()->hide();
    QVERIFY(f.trigger(command));
    QVERIFY(addfile()->isVisible());
    f.dialogs.fileName(file);
    addItem("Exist");
    // The last call is read, as it belongs to the click on Add.
    const auto open = f.dialogs.calls().last();
    QCOMPARE(open.kind, QString("open"));
    QCOMPARE(open.text, filter);
    QCOMPARE(open.flags, 4100);
    // The window carries the full path while the node further down shows only the file name.
    QCOMPARE(f.active()->caption(), file);
    QCOMPARE(f.activeText()->crlfText(), QString("mov ax, 1\r\n"));
    QVERIFY(!f.frame->documents().isModified(f.active()->slot()));
    QTreeWidgetItem* node = f.node(key);
    QVERIFY(node);
    QCOMPARE(node->text(0), QString("lib.txt"));
    QCOMPARE(ProjectTree::key(node->parent()), group);
    QVERIFY(!node->icon(0).isNull());
}

void ProjectTest::addWithoutSelectionDoesNothing() {
    QVERIFY(f.trigger("nproject"));
    // Without a selected item the Add button just hides the window; no dialog opens and no node
    // appears.
    addfile()->list()->clearSelection();
    QTest::mouseClick(addfile()->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QVERIFY(addfile()->isHidden());
    QCOMPARE(f.openCount(), 0);
    QCOMPARE(f.frame->tree()->node("qBasfiles")->childCount(), 0);
}

void ProjectTest::savedProjectHasSevenLines() {
    const QString a = f.writeFile("a.bas", "PRINT 1\r\n");
    const QString b = f.writeFile("b.bas", "PRINT 2\r\n");
    createWith({a, b});
    const QString ovp = f.path("x.ovp");
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("sproject"));
    // The two open dialogs of createWith come before it in the record, hence the last call.
    const auto save = f.dialogs.calls().last();
    QCOMPARE(save.kind, QString("save"));
    QCOMPARE(save.text, QString("All Files (*.*)|*.*|OStudio Files (*.ovp)|*.ovp|"));
    QCOMPARE(save.flags, 2054);
    // Four fixed lines, two paths and the line of the empty assembly section make the seven. The
    // paths are full ones because the files were added by full path.
    const QByteArray expected = "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" +
                                a.toLatin1() + "\r\n" + b.toLatin1() + "\r\n[Assembly Files]\r\n";
    QCOMPARE(Fixture::readBytes(ovp), expected);
    QCOMPARE(f.caption(), "Orvik Studio [" + ovp + "]");
    QCOMPARE(f.frame->projectData().file, ovp);
    // The files were saved too, unchanged.
    QCOMPARE(Fixture::readBytes(a), QByteArray("PRINT 1\r\n"));
    // Save again goes to the same file without a dialog.
    f.dialogs.clearCalls();
    // The project has a file name by now, so nothing is queued: a dialog here would show up in the
    // calls checked next.
    QVERIFY(f.trigger("sproject"));
    QVERIFY(f.dialogs.calls().isEmpty());
    QCOMPARE(Fixture::readBytes(ovp), expected);
}

void ProjectTest::saveAsksNameOfUnnamedFile() {
    const QString asmFile = f.writeFile("io.asm", "ret\r\n");
    QVERIFY(f.trigger("nproject"));
    addItem("New");
    f.typeText("PRINT 3");
    QVERIFY(f.trigger("addasm"));
    f.dialogs.fileName(asmFile);
    addItem("Exist");
    const QString ovp = f.path("p.ovp");
    const QString named = f.path("main.bas");
    // The project's own name is asked first, then the name of the unnamed document. Swapped, the
    // project would be written to main.bas.
    f.dialogs.fileName(ovp);
    f.dialogs.fileName(named);
    QVERIFY(f.trigger("saveasproj"));
    const auto calls = f.dialogs.calls();
    // The last call is the dialog for the document; the dialogs for io.asm and for the project
    // come before it.
    const auto fileDialog = calls[calls.size() - 1];
    QCOMPARE(fileDialog.kind, QString("save"));
    QCOMPARE(fileDialog.text,
             QString("All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|Text Files (*.txt)|*.txt"));
    QCOMPARE(fileDialog.flags, 2054);
    // The first line was not typed by the test: a new source document already starts with it. The
    // typed line has no line end, but the saved file has one.
    QCOMPARE(Fixture::readBytes(named), QByteArray("' Orvik Studio v1.00\r\nPRINT 3\r\n"));
    // The project file lists the name chosen during this same save, so the documents must have
    // their names before the list is written.
    QCOMPARE(Fixture::readBytes(ovp), projectText({named}, {asmFile}).toLatin1());
    // Naming the document also updates its node and its window caption, and clears the modified
    // mark.
    QCOMPARE(f.node("Bas0")->text(0), QString("main.bas"));
    QVERIFY(f.editorCaptioned(named));
    QVERIFY(!f.frame->documents().isModified(f.editorCaptioned(named)->slot()));
}

void ProjectTest::saveAsksAgainAfterCancel() {
    QVERIFY(f.trigger("nproject"));
    addfile()->hide();
    QVERIFY(f.trigger("addasm"));
    addItem("New");
    const QString ovp = f.path("p.ovp");
    const QString named = f.path("x.asm");
    f.dialogs.fileName(ovp);
    f.dialogs.fileName(QString()); // cancelled: a beep, then the dialog again
    f.dialogs.fileName(named);
    QVERIFY(f.trigger("sproject"));
    QStringList kinds;
    for (const auto& c : f.dialogs.calls())
        kinds << c.kind;
    // The first "save" asks for the project. The second asks for the document and is cancelled,
    // which gives the beep, and the third asks for it again. Adding a new file opens no dialog, so
    // no "open" call precedes them.
    QCOMPARE(kinds, (QStringList{"save", "save", "beep", "save"}));
    // Call 1 is the first question about the document. The filter offers assembly files because
    // the document was added with "addasm", unlike the one in saveAsksNameOfUnnamedFile.
    QCOMPARE(f.dialogs.calls()[1].text,
             QString("All Files (*.*)|*.*|NASM Files (*.asm)|*.asm|Text Files (*.txt)|*.txt"));
    QCOMPARE(Fixture::readBytes(ovp), projectText({}, {named}).toLatin1());
    QCOMPARE(f.node("Asm0")->text(0), QString("x.asm"));
}

void ProjectTest::cancelledProjectSaveSavesNothing() {
    const QString a = f.writeFile("a.bas", "A\r\n");
    createWith({a});
    f.typeText("B");
    // The document has a name and could be saved, but the cancelled project dialog stops the whole
    // command before any file is written.
    f.dialogs.fileName(QString());
    QVERIFY(f.trigger("sproject"));
    QCOMPARE(Fixture::readBytes(a), QByteArray("A\r\n"));
    QCOMPARE(f.caption(), QString("Orvik Studio [Untitled]"));
    QVERIFY(f.frame->documents().isModified(f.active()->slot()));
    // The typed text is still unsaved, so closing asks about it.
    f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

void ProjectTest::loadProject_data() {
    QTest::addColumn<QString>("tail"); // what follows "[Basic Files]"; %A %B %C are paths
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("maxObjects");
    QTest::addColumn<QString>("tempStringSize");
    // Several layouts of the file must lead to this same tree, with a under Bas0, b under Bas1 and
    // c under Asm0.
    const QStringList all = {"qBasfiles=Bas Files", "  Bas0=a.bas", "  Bas1=b.bas",
                             "qAsmfiles=Asm Files", "  Asm0=c.asm"};
    QTest::newRow("written form") << "%A\r\n%B\r\n[Assembly Files]\r\n%C\r\n" << all << "100" << "64000";
    // The path after "[Libraries]" is a real file, so reading past that line would show up as an
    // extra assembly node.
    QTest::newRow("[Libraries] ends the list")
        << "%A\r\n%B\r\n[Assembly Files]\r\n%C\r\n[Libraries]\r\n%A\r\nlib.lib\r\n" << all << "100"
        << "64000";
    QTest::newRow("empty lines skipped")
        << "\r\n%A\r\n\r\n%B\r\n[Assembly Files]\r\n\r\n%C\r\n\r\n" << all << "100" << "64000";
    QTest::newRow("no last line end") << "%A\r\n%B\r\n[Assembly Files]\r\n%C" << all << "100" << "64000";
    // The assembly group is shown even when the file has no section for it.
    QTest::newRow("no assembly section")
        << "%A\r\n" << QStringList{"qBasfiles=Bas Files", "  Bas0=a.bas", "qAsmfiles=Asm Files"}
        << "100" << "64000";
}

void ProjectTest::loadProject() {
    QFETCH(QString, tail);
    QFETCH(QStringList, tree);
    QFETCH(QString, maxObjects);
    QFETCH(QString, tempStringSize);
    const QString a = f.writeFile("a.bas", "PRINT \"a\"\r\n");
    const QString b = f.writeFile("b.bas", "PRINT \"b\"\r\n");
    const QString c = f.writeFile("c.asm", "ret\r\n");
    // The placeholders are needed because the folder of the test files is not known when the rows
    // are built. Only the fetched copy of the row is changed.
    tail.replace("%A", a).replace("%B", b).replace("%C", c);
    const QString ovp = f.writeFile(
        "p.ovp", ("Orvik Studio Project File\r\n" + maxObjects + "\r\n" + tempStringSize +
                  "\r\n[Basic Files]\r\n" + tail).toLatin1());
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("lproject"));
    const auto open = f.dialogs.calls().first();
    QCOMPARE(open.kind, QString("open"));
    QCOMPARE(open.text, QString("All Files (*.*)|*.*|OStudio Files (*.ovp)|*.ovp|"));
    QCOMPARE(open.flags, 4100);
    QCOMPARE(treeText(), tree);
    QCOMPARE(f.caption(), "Orvik Studio [" + ovp + "]");
    QCOMPARE(f.frame->projectData().state, 1);
    QCOMPARE(f.frame->projectData().file, ovp);
    QCOMPARE(f.frame->projectData().maxObjects, maxObjects);
    QCOMPARE(f.frame->projectData().tempStringSize, tempStringSize);
    // Must be back at 0 after loading, because windows made while it is 1 stay hidden (see
    // windowsLoadHidden).
    QCOMPARE(f.frame->projectData().loading, 0);
    for (const QString& name : projectCommands)
        QVERIFY2(f.entry(name)->isEnabled(), qPrintable(name));
    // Each listed file is a shown, unedited window with its text.
    Editor* ea = f.editorCaptioned(a);
    QVERIFY(ea);
    QVERIFY(!ea->isHidden());
    QCOMPARE(ea->text()->crlfText(), QString("PRINT \"a\"\r\n"));
    QVERIFY(!f.frame->documents().isModified(ea->slot()));
    QCOMPARE(f.frame->projectData().basSlots[0], ea->slot());
    // Two lines of the tree are the groups and the rest are files: five lines mean three windows,
    // and the row without an assembly section has three lines and one window.
    QCOMPARE(f.openCount(), tree.size() - 2);
}

void ProjectTest::loadEmptyListsShowsGroups() {
    const QString ovp = f.writeFile(
        "e.ovp", "Orvik Studio Project File\r\n 250 \r\n1000, 7\r\n[Basic Files]\r\n[Assembly Files]\r\n");
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("lproject"));
    QCOMPARE(treeText(), (QStringList{"qBasfiles=Bas Files", "qAsmfiles=Asm Files"}));
    QCOMPARE(f.openCount(), 0);
    QCOMPARE(f.frame->projectData().state, 1);
    // Option values end at a comma and lose their blanks.
    QCOMPARE(f.frame->projectData().maxObjects, QString("250"));
    // " 250 " gives "250" and "1000, 7" gives "1000".
    QCOMPARE(f.frame->projectData().tempStringSize, QString("1000"));
    // Saved again, the values are written as they stand.
    QVERIFY(f.trigger("sproject"));
    // What followed the comma is gone from the saved file too, since only the cut value was kept.
    QCOMPARE(Fixture::readBytes(ovp),
             QByteArray("Orvik Studio Project File\r\n250\r\n1000\r\n[Basic Files]\r\n[Assembly Files]\r\n"));
}

void ProjectTest::unreadableListedFiles() {
    const QString missing = f.path("gone.bas");
    const QString folder = f.path("folder.bas");
    // A folder with a source file's name exists but cannot be read as a file, which is a different
    // failure from the missing one.
    QDir(f.dir->path()).mkdir("folder.bas");
    const QString b = f.writeFile("b.bas", "B\r\n");
    const QString c = f.writeFile("c.asm", "C\r\n");
    // Listed with "\\" between the directories, as the driver reads them too.
    QString backslashed = c;
    // Replaces the separators of the whole path, not only the last one.
    backslashed.replace('/', '\\');
    QString missingBackslashed = missing;
    missingBackslashed.replace('/', '\\');
    const QString ovp =
        f.writeFile("p.ovp", projectText({missingBackslashed, folder, b}, {backslashed}).toLatin1());
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("lproject"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 2);
    // The message names the path with "/" although the project listed it with backslashes. Only
    // its first line and the text from the third line on are compared; the line between them is
    // left open.
    QCOMPARE(messages[0].text.section("\r\n", 0, 0), "Could not read " + missing);
    QCOMPARE(messages[0].text.section("\r\n", 2), QString("The file is left out of the project."));
    QCOMPARE(messages[1].text.section("\r\n", 0, 0), "Could not read " + folder);
    // Neither unreadable file has a window or a node; the others are there.
    QCOMPARE(treeText(), (QStringList{"qBasfiles=Bas Files", "  Bas0=b.bas", "qAsmfiles=Asm Files",
                                      "  Asm0=c.asm"}));
    // Numbering leaves no gaps for files that failed: b stands third in the list and still becomes
    // Bas0.
    QCOMPARE(f.openCount(), 2);
    QVERIFY(!f.editorCaptioned(missing) && !f.editorCaptioned(missingBackslashed));
    QCOMPARE(f.editorCaptioned(c)->text()->crlfText(), QString("C\r\n"));
    // Saved again, the project lists what it holds, and no file is made
    // for the ones left out.
    QVERIFY(f.trigger("sproject"));
    // The entry for c goes back with "/" although it was read with backslashes.
    QCOMPARE(Fixture::readBytes(ovp), projectText({b}, {c}).toLatin1());
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QDir(f.dir->path()).entryList(QDir::Files),
             (QStringList{"b.bas", "c.asm", "p.ovp"}));
    // On Unix a backslash is an ordinary character in a file name, so a path that was not
    // converted could create an oddly named file in the working directory. This shows that none
    // was made.
    QCOMPARE(QDir::current().entryList({"*\\*"}, QDir::Files), QStringList());
}

void ProjectTest::invalidFileLeavesProject_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: the file does not exist
    QTest::addColumn<QString>("title");
    // Differs from the right heading only in the small "f" of "file", so the comparison must
    // respect case.
    QTest::newRow("wrong first line")
        << QByteArray("Orvik Studio Project file\r\n100\r\n64000\r\n[Basic Files]\r\n[Assembly Files]\r\n")
        << "Invalid File";
    // Again only the case is wrong. The values 7 and 8 come before the bad line and must not reach
    // the project data, which the test checks by expecting "100" to remain.
    QTest::newRow("wrong fourth line")
        << QByteArray("Orvik Studio Project File\r\n7\r\n8\r\n[Basic files]\r\n[Assembly Files]\r\n")
        << "Invalid File";
    // The file ends before the fourth line, so the section heading is never found.
    QTest::newRow("too short") << QByteArray("Orvik Studio Project File\r\n1\r\n2\r\n") << "Invalid File";
    // Holds one line end because empty contents already stand for a missing file in this table.
    QTest::newRow("empty file") << QByteArray("\r\n") << "Invalid File";
    QTest::newRow("missing file") << QByteArray() << "Load Project";
}

void ProjectTest::invalidFileLeavesProject() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, title);
    const QString a = f.writeFile("a.bas", "A\r\n");
    const QString good = f.writeFile("good.ovp", projectText({a}, {}).toLatin1());
    // A good project is loaded first, so that there is a tree, a window and a set of values that
    // the failed load could damage.
    f.dialogs.fileName(good);
    QVERIFY(f.trigger("lproject"));
    const QStringList treeBefore = treeText();
    const auto basBefore = f.frame->projectData().basSlots;

    const QString bad = contents.isEmpty() ? f.path("none.ovp") : f.writeFile("bad.ovp", contents);
    f.dialogs.answer(Answer::Yes); // close all windows?
    f.dialogs.fileName(bad);
    // Clears only the record of calls; the answer and the file name queued above remain. The
    // messages counted below then come from the second load alone.
    f.dialogs.clearCalls();
    QVERIFY(f.trigger("lproject"));
    const auto messages = f.dialogs.messages();
    // The first is the question about closing all windows, the second the error.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1].icon, DialogService::Icon::Stop);
    QCOMPARE(messages[1].title, title);
    if (title == "Invalid File")
        QCOMPARE(messages[1].text, QString("File is not a Velmar File"));
    else
        QVERIFY(messages[1].text.contains(bad));
    QCOMPARE(f.caption(), "Orvik Studio [" + good + "]");
    QCOMPARE(f.frame->projectData().file, good);
    QCOMPARE(f.frame->projectData().state, 1);
    QCOMPARE(f.frame->projectData().maxObjects, QString("100"));
    QCOMPARE(treeText(), treeBefore);
    QVERIFY(f.frame->projectData().basSlots == basBefore);
    QVERIFY(f.editorCaptioned(a));
    // The window is still open although closing was answered with Yes. The new file must therefore
    // be checked before anything of the old project is closed.
    QCOMPARE(f.openCount(), 1);
}

void ProjectTest::loadAsksAndClosesDocuments() {
    QVERIFY(f.trigger("new"));
    const QString ovp = f.writeFile("p.ovp", projectText({}, {}).toLatin1());
    f.dialogs.answer(Answer::Yes);
    f.dialogs.fileName(ovp);
    // The document asks only after the project file was chosen; the question about closing all
    // windows comes first, as the order of the messages below shows.
    f.dialogs.answer(Answer::No); // "Save changes ?" of Untitled (1)
    QVERIFY(f.trigger("lproject"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages[0].title, QString("Load Project"));
    QCOMPARE(messages[0].text,
             QString("This will close all windows, are you\r\nsure  you  want  to  load a project ?"));
    // The plain "new" command counts before it takes the number, so the first document is 1 here,
    // while the first new file of a project is 0.
    QCOMPARE(messages[1].title, QString("Untitled (1)"));
    QCOMPARE(f.openCount(), 0);
    QCOMPARE(f.frame->projectData().state, 1);
}

void ProjectTest::removeFile() {
    const QString a = f.writeFile("a.bas", "A\r\n");
    const QString b = f.writeFile("b.bas", "B\r\n");
    createWith({a, b});
    // Selecting the file's node is what enables "delfile" and decides which file it removes.
    f.clickNode("Bas0");
    QVERIFY(f.entry("delfile")->isEnabled());
    f.dialogs.answer(Answer::Yes);
    QVERIFY(f.trigger("delfile"));
    const auto messages = f.dialogs.messages();
    // Only the confirmation appears: the document is unedited, so its window closes without a save
    // question.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, DialogService::Icon::Question);
    QCOMPARE(messages[0].buttons, DialogService::Buttons::YesNo);
    QCOMPARE(messages[0].title, QString("Delete File"));
    QCOMPARE(messages[0].text, QString("Are you sure you want to delete\r\na.bas ?"));
    // The remaining node keeps its key Bas1; nothing moves up to fill the gap.
    QCOMPARE(treeText(), (QStringList{"qBasfiles=Bas Files", "  Bas1=b.bas", "qAsmfiles=Asm Files"}));
    QVERIFY(!f.editorCaptioned(a));
    // The entry is marked as free, so the position of b in the array still matches its key. Code
    // that walks the array has to skip such entries, as the save below does.
    QCOMPARE(f.frame->projectData().basSlots[0], ProjectData::Free);
    QCOMPARE(Fixture::readBytes(a), QByteArray("A\r\n")); // the file stays on disk
    // Saving writes only the remaining entry.
    const QString ovp = f.path("p.ovp");
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("sproject"));
    QCOMPARE(Fixture::readBytes(ovp), projectText({b}, {}).toLatin1());
}

void ProjectTest::removeAnsweredNo() {
    const QString a = f.writeFile("a.bas", "A\r\n");
    createWith({a});
    f.clickNode("Bas0");
    f.dialogs.answer(Answer::No);
    QVERIFY(f.trigger("delfile"));
    // Node, window and document all stay when the answer is No.
    QVERIFY(f.node("Bas0"));
    QVERIFY(f.editorCaptioned(a));
    QCOMPARE(f.openCount(), 1);
}

void ProjectTest::removedEntryIsRenumberedOnLoad() {
    const QString a = f.writeFile("a.bas", "A\r\n");
    const QString b = f.writeFile("b.bas", "B\r\n");
    const QString c = f.writeFile("c.bas", "C\r\n");
    createWith({a, b, c});
    f.clickNode("Bas0");
    f.dialogs.answer(Answer::Yes);
    QVERIFY(f.trigger("delfile"));
    const QString ovp = f.path("p.ovp");
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("sproject"));
    // The project still has windows open, so loading asks first. Nothing was edited, and this one
    // answer is enough.
    f.dialogs.answer(Answer::Yes);
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("lproject"));
    // Keys come from the order in the file: b and c were Bas1 and Bas2 after the removal, and are
    // Bas0 and Bas1 after loading.
    QCOMPARE(treeText(), (QStringList{"qBasfiles=Bas Files", "  Bas0=b.bas", "  Bas1=c.bas",
                                      "qAsmfiles=Asm Files"}));
    QCOMPARE(f.openCount(), 2);
}

void ProjectTest::nodeClickRule_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("source group") << "qBasfiles" << false;
    QTest::newRow("assembly group") << "qAsmfiles" << false;
    QTest::newRow("source file") << "Bas0" << true;
    QTest::newRow("assembly file") << "Asm0" << true;
}

void ProjectTest::nodeClickRule() {
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    createWith({f.writeFile("a.bas", "A\r\n")}, {f.writeFile("b.asm", "B\r\n")});
    // A node of the opposite kind is clicked first, so the entry starts in the wrong state. The
    // second click then has to change it, and a leftover state cannot pass the test.
    f.clickNode(enabled ? "qBasfiles" : "Bas0");
    QCOMPARE(f.entry("delfile")->isEnabled(), !enabled);
    f.clickNode(key);
    QCOMPARE(f.entry("delfile")->isEnabled(), enabled);
}

void ProjectTest::hiddenWindowsWhileProjectIsOpen() {
    const QString a = f.writeFile("a.bas", "A\r\n");
    const QString b = f.writeFile("b.bas", "B\r\n");
    createWith({a, b});
    Editor* ea = f.editorCaptioned(a);
    // The close box only hides a project's window.
    QVERIFY(!ea->close());
    QVERIFY(ea->isHidden());
    // The hidden document keeps its slot, so its text and its place in the project are not lost.
    QVERIFY(f.frame->documents().slotUsed(ea->slot()));
    QVERIFY(f.dialogs.calls().size() == 2); // the two open dialogs, no question
    QVERIFY(f.active() != ea);
    // A double-click on its node shows it again, active.
    f.doubleClickNode("Bas0");
    QVERIFY(!ea->isHidden());
    QCOMPARE(f.active(), ea);
    // A double-click on a group node does nothing.
    QVERIFY(!ea->close());
    f.doubleClickNode("qBasfiles");
    // The window hidden just before stays hidden, so the group node did not bring it back.
    QVERIFY(ea->isHidden());
}

void ProjectTest::treeWithoutProjectDoesNothing() {
    QVERIFY(f.trigger("new"));
    Editor* e = f.active();
    // "disabled" is the key of the single node the tree shows while no project is open (see
    // closeProject).
    f.clickNode("disabled");
    QVERIFY(!f.entry("delfile")->isEnabled());
    f.doubleClickNode("disabled");
    QCOMPARE(f.active(), e);
    QCOMPARE(f.openCount(), 1);
    f.dialogs.answer(Answer::No);
    // The unnamed document asks about saving even when closed this way, which the queued answer
    // serves.
    QVERIFY(e->closeByProgram());
}

void ProjectTest::windowsLoadHidden() {
    // While a project file is read, new windows are made hidden.
    f.frame->projectData().loading = 1;
    // No file has to exist at this path, since the call only makes a document with that name. A
    // slot of 0 or more means it was made.
    const int slot = f.frame->documents().newDocument("/p/a.bas");
    QVERIFY(slot >= 0);
    QVERIFY(f.frame->documents().editor(slot)->isHidden());
    // The entry depends on a document being there, not on its window being visible.
    QVERIFY(f.entry("saveas")->isEnabled());
    // Put back before the test ends, as the flag applies to every window made while it is set.
    f.frame->projectData().loading = 0;
    QVERIFY(f.frame->documents().closeDocument(slot));
}

void ProjectTest::closeProjectAsksAboutHiddenChanges() {
    const QString a = f.writeFile("a.bas", "A\r\n");
    createWith({a});
    f.typeText("B");
    // In a project close() gives false and merely hides the window. The edit is not asked about at
    // this point, as the next line checks, but only when the project is closed.
    QVERIFY(!f.active()->close());
    QCOMPARE(f.dialogs.messages().size(), 0);
    f.dialogs.answer(Answer::Yes); // Are you sure ?
    f.dialogs.answer(Answer::Yes); // Save changes ?
    QVERIFY(f.trigger("cproject"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 2);
    // The question is titled with the full path, which tells the user which hidden document it is
    // about.
    QCOMPARE(messages[1].title, a);
    QCOMPARE(messages[1].text, QString("File has not been saved\r\nSave changes ?"));
    // The text typed before the window was hidden reaches the disk.
    QCOMPARE(Fixture::readBytes(a), QByteArray("A\r\nB\r\n"));
    QCOMPARE(f.openCount(), 0);
    QCOMPARE(f.frame->projectData().state, 0);
}

void ProjectTest::closeProject() {
    const QString a = f.writeFile("a.bas", "A\r\n");
    const QString ovp = f.writeFile("p.ovp", projectText({a}, {}).toLatin1());
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("lproject"));
    // Selecting a file enables "delfile", so the check further down shows that closing the project
    // switches it off again.
    f.clickNode("Bas0");
    f.dialogs.answer(Answer::Yes);
    QVERIFY(f.trigger("cproject"));
    const auto question = f.dialogs.messages().first();
    QCOMPARE(question.icon, DialogService::Icon::Question);
    QCOMPARE(question.title, QString("Close Project"));
    QCOMPARE(question.text, QString("Are you sure ?"));
    QCOMPARE(f.caption(), QString("Orvik Studio [No Project]"));
    QCOMPARE(treeText(), QStringList{"disabled=Only available in Projects"});
    QCOMPARE(f.openCount(), 0);
    for (const QString& name : projectCommands)
        QVERIFY2(!f.entry(name)->isEnabled(), qPrintable(name));
    QVERIFY(!f.entry("delfile")->isEnabled());
    QVERIFY(f.entry("nproject")->isEnabled());
    QVERIFY(f.entry("lproject")->isEnabled());
    // The file name alone does not tell whether a project is open; state does.
    QCOMPARE(f.frame->projectData().file, ovp); // kept until a new project
    // Without a project the close box closes for real again.
    QVERIFY(f.trigger("new"));
    f.dialogs.answer(Answer::No);
    // Here close() gives true, in contrast to hiddenWindowsWhileProjectIsOpen, and the save
    // question comes at once.
    QVERIFY(f.active()->close());
    QCOMPARE(f.openCount(), 0);
}

void ProjectTest::closeAnsweredNo() {
    createWith({f.writeFile("a.bas", "A\r\n")});
    f.dialogs.answer(Answer::No);
    QVERIFY(f.trigger("cproject"));
    QCOMPARE(f.frame->projectData().state, 1);
    QCOMPARE(f.openCount(), 1);
    // The project was created but never saved, so its caption still reads "Untitled".
    QCOMPARE(f.caption(), QString("Orvik Studio [Untitled]"));
}

void ProjectTest::openIsRefusedInProject() {
    // An empty project is enough for the refusal; it depends on the project being open, not on its
    // files.
    createWith({});
    QVERIFY(f.trigger("open"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, DialogService::Icon::Exclamation);
    QCOMPARE(messages[0].title, QString("Oops!"));
    QCOMPARE(messages[0].text, QString("Use Add file when working with projects"));
    QCOMPARE(f.openCount(), 0);
}

void ProjectTest::shortFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    // Both kinds of separator count on every platform, because project files may hold either.
    QTest::newRow("DOS path") << "C:\\SRC\\GAME.BAS" << "GAME.BAS";
    QTest::newRow("Unix path") << "/home/u/game.bas" << "game.bas";
    QTest::newRow("no separator") << "GAME.BAS" << "GAME.BAS";
    QTest::newRow("unnamed caption") << "Untitled (3)" << "Untitled (3)";
    // A special case: the result is the fixed word in capitals, not the part "x" after the
    // separator. Without a separator, as in the row above, the caption comes back unchanged.
    QTest::newRow("Untitled with separator") << "Untitled\\x" << "UNTITLED";
    // Nothing follows the last separator, so the name is empty.
    QTest::newRow("trailing separator") << "C:\\SRC\\" << "";
}

void ProjectTest::shortFileName() {
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(FileNames::shortFileName(path), result);
}

void ProjectTest::isUntitled_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("result");
    QTest::newRow("unnamed") << "Untitled (0)" << true;
    // The word alone is not enough, while "Untitled (0)" with its number counts. Case matters too,
    // and the word inside a path does not make a file unnamed.
    QTest::newRow("just the word") << "Untitled" << false;
    QTest::newRow("lower case") << "untitled (1)" << false;
    QTest::newRow("path") << "C:\\Untitled.bas" << false;
}

void ProjectTest::isUntitled() {
    QFETCH(QString, caption);
    QFETCH(bool, result);
    QCOMPARE(FileNames::isUntitled(caption), result);
}

void ProjectTest::relativePathsAreTheProjectFolders_data() {
    // How the project file names src/main.bas of its folder, and how a
    // save names it again.
    QTest::addColumn<QString>("listed");
    // The saved form uses "/", and "./" and "src/../" are resolved away, so four ways of writing
    // the entry become one.
    QTest::addColumn<QString>("saved");
    QTest::newRow("backslash") << "src\\main.bas" << "src/main.bas";
    QTest::newRow("slash") << "src/main.bas" << "src/main.bas";
    QTest::newRow("dot") << "./src/main.bas" << "src/main.bas";
    QTest::newRow("up and back") << "src/../src/main.bas" << "src/main.bas";
    // "%P" stands for the project's folder. An absolute entry stays absolute, even though the file
    // lies inside that folder.
    QTest::newRow("absolute") << "%P/src/main.bas" << "%P/src/main.bas";
}

void ProjectTest::relativePathsAreTheProjectFolders() {
    // Loaded while the working directory is elsewhere: the files are read
    // from the project's folder, the windows are captioned with the full
    // paths, and a save keeps the project's own way of naming them.
    QFETCH(QString, listed);
    QFETCH(QString, saved);
    const QString folder = f.dir->path() + "/proj";
    QVERIFY(QDir().mkpath(folder + "/src"));
    f.writeFile("proj/src/main.bas", "PRINT \"main\"\r\n");
    const QString ovp = f.writeFile(
        "proj/game.ovp", "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" +
                             listed.replace("%P", folder).toLocal8Bit() + "\r\n[Assembly Files]\r\n");
    // This folder is empty, so a relative entry looked up from the working directory would not be
    // found.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    f.dialogs.fileName(ovp);
    // The result is kept and checked only after the working directory is restored. A failing
    // QVERIFY returns at once and would leave the tests that follow in the temporary folder.
    const bool loaded = f.trigger("lproject");
    QDir::setCurrent(before);
    QVERIFY(loaded);
    // value(0) gives an empty message when there is none, so the text can be built even from an
    // empty list.
    QVERIFY2(f.dialogs.messages().isEmpty(), qPrintable(f.dialogs.messages().value(0).text));
    Editor* e = f.editorCaptioned(folder + "/src/main.bas");
    QVERIFY(e);
    QCOMPARE(e->text()->crlfText(), QString("PRINT \"main\"\r\n"));
    QCOMPARE(f.node("Bas0")->text(0), QString("main.bas"));

    // The save also runs from elsewhere, so a relative name worked out from the working directory
    // would differ from the expected one.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const bool savedOk = f.trigger("sproject");
    QDir::setCurrent(before);
    QVERIFY(savedOk);
    QCOMPARE(Fixture::readBytes(ovp),
             "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" +
                 saved.replace("%P", folder).toLocal8Bit() + "\r\n[Assembly Files]\r\n");
}

void ProjectTest::relativePathsStayRelativeInAnotherFolder() {
    // Saved as a project in another folder, a relative entry is named from
    // there; a file added by its full path stays a full path.
    QVERIFY(QDir().mkpath(f.dir->path() + "/a/src"));
    QVERIFY(QDir().mkpath(f.dir->path() + "/b"));
    f.writeFile("a/src/one.bas", "PRINT 1\r\n");
    // Lies outside both project folders and is listed by its full path.
    const QString two = f.writeFile("two.asm", "ret\r\n");
    const QString ovp = f.writeFile(
        "a/p.ovp", "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\nsrc\\one.bas\r\n"
                   "[Assembly Files]\r\n" + two.toLocal8Bit() + "\r\n");
    f.dialogs.fileName(ovp);
    QVERIFY(f.trigger("lproject"));
    const QString moved = f.dir->path() + "/b/q.ovp";
    // Queued after the load, so this name goes to the "saveasproj" dialog.
    f.dialogs.fileName(moved);
    QVERIFY(f.trigger("saveasproj"));
    // Seen from folder b, the file a/src/one.bas is "../a/src/one.bas". The assembly file could be
    // named "../two.asm" in the same way, but its entry was absolute and remains so.
    QCOMPARE(Fixture::readBytes(moved),
             "Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n../a/src/one.bas\r\n"
             "[Assembly Files]\r\n" + two.toLocal8Bit() + "\r\n");
}

QTEST_MAIN(ProjectTest)
#include "tst_project.moc"
