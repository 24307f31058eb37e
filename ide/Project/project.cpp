/*
 * Keeps the open project in step across three places: the slot numbers in ProjectData, the
 * document windows and the nodes of the project tree. A node's key is its list's prefix plus the
 * entry number, and the entry holds the slot of the document, so a click leads from key to entry
 * to window. Creating, loading and closing a project first close the documents, and a refusal
 * there ends the operation. When a document closes, its signal frees the entry and removes the
 * node. Saving walks the same entries to write the documents and then the project file.
 */
#include "Project/project.h"

#include "Addfile/addfile.h"
#include "Dialogs/dialogservice.h"
#include "Documents/documents.h"
#include "Documents/textfile.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/imagelist.h"
#include "Main/projecttree.h"
#include "Project/filenames.h"
#include "Project/projectdata.h"
#include "Project/projectfile.h"
#include "Shared/framewindows.h"

#include <QFileInfo>
#include <QListWidget>
#include <QWidget>

const char* const Project::ProjectFilter = "All Files (*.*)|*.*|OStudio Files (*.ovp)|*.ovp|";

namespace {

using Icon = DialogService::Icon;
using Buttons = DialogService::Buttons;
using Answer = DialogService::Answer;

const QString noProjectCaption = QStringLiteral("Orvik Studio [No Project]");

QString frameCaption(const QString& path) {
    return QStringLiteral("Orvik Studio [") + path + QLatin1Char(']');
}

QString prefix(Project::Kind kind) {
    return kind == Project::Kind::Source ? QStringLiteral("Bas") : QStringLiteral("Asm");
}

QString group(Project::Kind kind) {
    return kind == Project::Kind::Source ? QStringLiteral("qBasfiles")
                                         : QStringLiteral("qAsmfiles");
}

// A file node's key: "Bas" or "Asm" and the entry number.
bool splitKey(const QString& key, QString& kindPrefix, int& entry) {
    // "Bas12" gives "Bas" and 12. "qBasfiles" fails on its first three letters, and a bare "Bas"
    // fails because there is no number to convert.
    kindPrefix = key.left(3);
    if (kindPrefix != QLatin1String("Bas") && kindPrefix != QLatin1String("Asm"))
        return false;
    bool ok = false;
    entry = key.mid(3).toInt(&ok);
    return ok && entry >= 0 && entry < ProjectData::EntryCount;
}

} // namespace

Project::Project(QWidget& frame, ProjectData& data, Documents& documents, Commands& commands,
                 ProjectTree& tree, DialogService& dialogs)
    : QObject(&frame), m_frame(frame), m_data(data), m_documents(documents),
      m_commands(commands), m_tree(tree), m_dialogs(dialogs) {
    // Made without a parent, so the destructor has to delete it.
    m_addfile = new Addfile;
    connect(m_addfile, &Addfile::addRequested, this, &Project::addFileToProject);
    // However a document comes to be closed, this signal is what takes it out of the project's
    // lists and tree.
    connect(&m_documents, &Documents::documentClosed, this, &Project::forgetSlot);
}

Project::~Project() {
    delete m_addfile;
}

void Project::setCaption(const QString& caption) {
    m_frame.setWindowTitle(caption);
}

// Step 1 of create and load: with documents open, ask, then close them.
// The question names what is about to happen ("create" or "load").
bool Project::askToCloseDocuments(const QString& title) {
    if (!m_documents.anyDocumentOpen())
        return true;
    // Just the exact title "Create Project" gives "create"; any other title gives "load".
    const QString what = title == QLatin1String("Create Project") ? QStringLiteral("create")
                                                                  : QStringLiteral("load");
    const Answer answer = m_dialogs.message(
        Icon::Exclamation, Buttons::YesNo, title,
        QStringLiteral("This will close all windows, are you\r\nsure  you  want  to  %1 a project ?")
            .arg(what));
    return answer == Answer::Yes;
}

void Project::createProject() {
    if (!askToCloseDocuments(QStringLiteral("Create Project")))
        return;
    // A document the user keeps open stops the new project.
    if (!m_documents.closeAllDocuments())
        return;
    m_data.clearEntries();
    // The state must be 1 before the Add window is used, because addFileToProject drops requests
    // in any other state.
    m_data.state = 1;
    m_tree.showGroups();
    m_commands.applyNodeRule(QString());
    showAddFile(Kind::Source);
    m_commands.enableProjectCommands();
    // An empty path makes the next Save ask for a file name.
    m_data.file.clear();
    setCaption(frameCaption(QStringLiteral("Untitled")));
}

// The question about open windows comes before the file dialog, but nothing is closed yet:
// loadProject does that once the chosen file has proved readable and valid.
void Project::loadProjectCommand() {
    if (!askToCloseDocuments(QStringLiteral("Load Project")))
        return;
    const QString path =
        m_dialogs.openFileName(QString::fromLatin1(ProjectFilter), DialogService::OpenFlags);
    if (!path.isEmpty())
        loadProject(path);
}

// Returns true once the project is open, even if some listed files were left out. Returns false
// when the file cannot be read or parsed, lists too many documents, or the user keeps a document
// open.
bool Project::loadProject(const QString& path) {
    m_frame.setFocus();
    // The file is read and checked before anything is cleared, so a file
    // that is not a project leaves the open project as it was.
    QString text;
    QString error;
    ProjectFileContents contents;
    if (!TextFile::read(path, text, error)) {
        m_dialogs.message(Icon::Stop, Buttons::Ok, QStringLiteral("Load Project"),
                          TextFile::failureText(QStringLiteral("Could not read"), path, error));
        return false;
    }
    if (!ProjectFile::parse(text, contents)) {
        m_dialogs.message(Icon::Stop, Buttons::Ok, QStringLiteral("Invalid File"),
                          QStringLiteral("File is not a Velmar File"));
        return false;
    }
    // Source and assembly documents share one set of slots, so the two lists are counted together.
    if (contents.basPaths.size() + contents.asmPaths.size() > Documents::SlotCount) {
        m_dialogs.message(Icon::Exclamation, Buttons::Ok, QStringLiteral("Too many windows"),
                          QStringLiteral("All 26 document windows are in use"));
        return false;
    }
    if (!m_documents.closeAllDocuments())
        return false;

    m_data.clearEntries();
    m_data.maxObjects = contents.maxObjects;
    m_data.tempStringSize = contents.tempStringSize;
    // Raised while the windows are created and filled, and lowered before the tree is built from
    // them.
    m_data.loading = 1;
    QList<int> created;
    auto loadList = [&](const QStringList& paths, std::array<int, ProjectData::EntryCount>& entries) {
        // Counts the files that got a window, not the lines read, so entries have no gaps: if the
        // second of three files is unreadable, the first and third take entries 0 and 1.
        int k = 0;
        for (const QString& listed : paths) {
            // A relative path is the project file's folder's, whatever the
            // working directory.
            const QString file = ProjectFile::resolve(listed, path);
            // The resolved path is remembered, as that is also the document's caption, by which
            // saveProject looks it up to write the path as relative again.
            if (ProjectFile::isRelative(listed))
                m_data.relativePaths.insert(file);
            QString fileText;
            QString why;
            TextFormat format;
            // A listed file that cannot be read is reported and left out:
            // no window, no node, so saving the project neither lists it
            // nor writes a file in its place.
            if (!TextFile::read(file, fileText, why, &format)) {
                m_dialogs.message(Icon::Exclamation, Buttons::Ok, QStringLiteral("Load Project"),
                                  TextFile::failureText(QStringLiteral("Could not read"), file, why) +
                                      QStringLiteral("\r\nThe file is left out of the project."));
                continue;
            }
            const int slot = m_documents.newDocument(file);
            // No slot is left, so the rest of this list is given up.
            if (slot < 0)
                break;
            m_documents.loadText(slot, fileText, format);
            entries[k++] = slot;
            created << slot;
        }
    };
    loadList(contents.basPaths, m_data.basSlots);
    loadList(contents.asmPaths, m_data.asmSlots);
    // The windows are brought up after both lists are loaded, in the order of their creation,
    // sources first.
    for (int slot : created)
        m_documents.showDocument(slot);
    m_data.loading = 0;
    rebuildTree();
    m_data.state = 1;
    m_data.file = path;
    setCaption(frameCaption(path));
    m_commands.enableProjectCommands();
    return true;
}

// Makes the file nodes anew from the entries. The number in a key is the entry, not the slot: slot
// 7 held in basSlots[2] becomes "Bas2". An entry without an editor gets no node but keeps its
// number.
void Project::rebuildTree() {
    m_tree.showGroups();
    for (int k = 0; k < ProjectData::EntryCount; ++k) {
        if (Editor* e = m_documents.editor(m_data.basSlots[k]))
            m_tree.addNode(group(Kind::Source), prefix(Kind::Source) + QString::number(k),
                           FileNames::shortFileName(e->caption()), ImageList::File);
    }
    for (int k = 0; k < ProjectData::EntryCount; ++k) {
        if (Editor* e = m_documents.editor(m_data.asmSlots[k]))
            m_tree.addNode(group(Kind::Assembly), prefix(Kind::Assembly) + QString::number(k),
                           FileNames::shortFileName(e->caption()), ImageList::File);
    }
    m_commands.applyNodeRule(m_tree.selectedKey());
}

void Project::saveProjectCommand() {
    if (!m_data.file.isEmpty())
        saveProject(1, m_data.file);
    else
        saveProject(0, QString());
}

void Project::saveProjectAsCommand() {
    saveProject(0, QString());
}

// Mode 0 asks for the path and ignores the given one; other modes use the given path. The result
// is false when no path is chosen, when the project file cannot be written, or when a document
// could not be saved; in this last case the project file is still written.
bool Project::saveProject(int mode, const QString& given) {
    QString path = given;
    if (mode == 0)
        path = m_dialogs.saveFileName(QString::fromLatin1(ProjectFilter), DialogService::SaveFlags);
    if (path.isEmpty())
        return false;
    ProjectFileContents contents;
    contents.maxObjects = m_data.maxObjects;
    contents.tempStringSize = m_data.tempStringSize;
    // Below, saveEditor stands to the left of the &&, so an earlier failure does not keep later
    // documents from being saved.
    bool allSaved = true;
    auto saveList = [&](const std::array<int, ProjectData::EntryCount>& entries, Kind kind,
                        QStringList& paths) {
        for (int k = 0; k < ProjectData::EntryCount; ++k) {
            Editor* e = m_documents.editor(entries[k]);
            if (!e)
                continue;
            // An untitled document has no path to list, so it is given a file first, and its node
            // then takes the new short name.
            if (FileNames::isUntitled(e->caption())) {
                const QString name = saveProjectDocumentAs(entries[k], kind);
                paths << name;
                m_tree.setNodeText(prefix(kind) + QString::number(k), FileNames::shortFileName(name));
            } else {
                // A file left unsaved keeps the project from being built.
                allSaved = m_documents.saveEditor(e) && allSaved;
                // A file the project named relative to its folder is named
                // so again (relative to where the project file now goes).
                paths << (m_data.relativePaths.contains(e->caption())
                              ? ProjectFile::relativeTo(e->caption(), path)
                              : e->caption());
            }
        }
    };
    saveList(m_data.basSlots, Kind::Source, contents.basPaths);
    saveList(m_data.asmSlots, Kind::Assembly, contents.asmPaths);
    QString error;
    // The project file is written after the documents, because the paths of untitled ones are not
    // known before.
    if (!TextFile::writeExact(path, ProjectFile::format(contents), error)) {
        m_dialogs.message(Icon::Stop, Buttons::Ok, QStringLiteral("File error"),
                          TextFile::failureText(QStringLiteral("Could not save"), path, error));
        return false;
    }
    // Path and caption change after a successful write, so a failed Save As leaves the project
    // tied to its former file.
    m_data.file = path;
    setCaption(frameCaption(path));
    return allSaved;
}

// Returns only when the document has been written. Cancelling the dialog beeps and asks again, so
// the caller can list the result without checking for an empty path.
QString Project::saveProjectDocumentAs(int slot, Kind kind) {
    const QString filter =
        kind == Kind::Source
            ? QStringLiteral("All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|Text Files (*.txt)|*.txt")
            : QStringLiteral("All Files (*.*)|*.*|NASM Files (*.asm)|*.asm|Text Files (*.txt)|*.txt");
    Editor* e = m_documents.editor(slot);
    for (;;) {
        const QString path = m_dialogs.saveFileName(filter, DialogService::SaveFlags);
        if (path.isEmpty()) {
            m_dialogs.beep();
            continue;
        }
        // A file that cannot be written is reported and the name asked again.
        if (!m_documents.writeEditor(e, path))
            continue;
        // With a path as its caption the document no longer counts as untitled, and the next
        // project save writes it without asking.
        e->setCaption(path);
        return path;
    }
}

void Project::closeProject() {
    if (m_dialogs.message(Icon::Question, Buttons::YesNo, QStringLiteral("Close Project"),
                          QStringLiteral("Are you sure ?")) != Answer::Yes)
        return;
    // A document the user keeps open keeps the project open.
    if (!m_documents.closeAllDocuments())
        return;
    m_tree.showNoProject();
    m_commands.applyNodeRule(QString());
    // From here on addFileToProject and showEntry return at once.
    m_data.state = 0;
    m_commands.disableProjectCommands();
    setCaption(noProjectCaption);
}

// Notes which list the next file goes to, 1 for source and 0 for assembly. The choice made in the
// window arrives later through addRequested, and addFileToProject reads the note then.
void Project::showAddFile(Kind kind) {
    m_data.addKind = kind == Kind::Source ? 1 : 0;
    FrameWindows::present(m_frame, m_addfile, m_addfile->list());
}

// Handles the Add window's two keys, "New" and "Exist"; another key does nothing. Both branches
// produce a slot and a node text, which the common end enters in the list and the tree.
void Project::addFileToProject(const QString& key) {
    if (m_data.state != 1)
        return;
    const Kind kind = m_data.addKind == 1 ? Kind::Source : Kind::Assembly;
    auto& entries = kind == Kind::Source ? m_data.basSlots : m_data.asmSlots;
    QString nodeText;
    int slot = -1;
    if (key == QLatin1String("New")) {
        // Checked before the count is taken, so that a refusal uses up no "Untitled (n)" number.
        if (!m_documents.checkFreeSlot())
            return;
        const QString name = FileNames::untitledCaption(m_documents.takeUntitledCount());
        slot = m_documents.newDocument(name);
        // Marked as modified although still empty, since it has no file yet.
        m_documents.setModified(slot, true);
        nodeText = name;
    } else if (key == QLatin1String("Exist")) {
        if (!m_documents.checkFreeSlot())
            return;
        const QString filter =
            kind == Kind::Source ? QStringLiteral("All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|")
                                 : QStringLiteral("All Files (*.*)|*.*|Assembly Files (*.asm)|*.asm|");
        const QString path = m_dialogs.openFileName(filter, DialogService::OpenFlags);
        // A file of the project is not added twice: its window comes up.
        if (path.isEmpty() || m_documents.bringUpIfOpen(path))
            return;
        QString text;
        TextFormat format;
        // The file is read before a window is made, so an unreadable one leaves no empty document
        // behind.
        if (!m_documents.readFile(path, text, &format))
            return;
        slot = m_documents.newDocument(path);
        m_documents.loadText(slot, text, format);
        nodeText = FileNames::shortFileName(path);
    } else {
        return;
    }
    int entry = 0;
    // The first free entry is reused: with 0 and 2 taken, the file gets entry 1 and the key "Bas1"
    // or "Asm1".
    while (entry < ProjectData::EntryCount && entries[entry] != ProjectData::Free)
        ++entry;
    if (entry == ProjectData::EntryCount)
        return; // cannot happen: there are as many entries as document slots
    entries[entry] = slot;
    m_tree.addNode(group(kind), prefix(kind) + QString::number(entry), nodeText, ImageList::File);
}

void Project::removeProjectFile() {
    const QString key = m_tree.selectedKey();
    QString kindPrefix;
    int entry = 0;
    // Leaves when nothing is selected or a group node is, as neither key splits into a prefix and
    // a number.
    if (!splitKey(key, kindPrefix, entry))
        return;
    const QString text = m_tree.node(key)->text(0);
    if (m_dialogs.message(Icon::Question, Buttons::YesNo, QStringLiteral("Delete File"),
                          QStringLiteral("Are you sure you want to delete\r\n") + text +
                              QStringLiteral(" ?")) == Answer::No)
        return;
    auto& entries = kindPrefix == QLatin1String("Bas") ? m_data.basSlots : m_data.asmSlots;
    // Copied first, because closing the document sets the entry to Free through forgetSlot.
    const int slot = entries[entry];
    // Closing the window (which may ask to save it) frees the entry and its
    // node; a window the user keeps open stays in the project.
    if (slot != ProjectData::Free && !m_documents.closeDocument(slot))
        return;
    // Needed for an entry that was already Free: no document is closed then, so forgetSlot does
    // not run and the node would stay.
    entries[entry] = ProjectData::Free;
    m_tree.removeNode(key);
    m_commands.applyNodeRule(m_tree.selectedKey());
}

// Runs for each closed document, in the project or not. A slot found in neither list changes no
// entry and no node.
void Project::forgetSlot(int slot) {
    for (auto* entries : {&m_data.basSlots, &m_data.asmSlots}) {
        for (int k = 0; k < ProjectData::EntryCount; ++k) {
            if ((*entries)[k] == slot) {
                (*entries)[k] = ProjectData::Free;
                m_tree.removeNode((entries == &m_data.basSlots ? QStringLiteral("Bas")
                                                             : QStringLiteral("Asm")) +
                                  QString::number(k));
            }
        }
    }
    // Removing a node can change the selection, so the rule is applied to the key selected now.
    m_commands.applyNodeRule(m_tree.selectedKey());
}

void Project::showEntry(const QString& key) {
    if (m_data.state != 1 || key.startsWith(QLatin1Char('q')))
        return;
    QString kindPrefix;
    int entry = 0;
    if (!splitKey(key, kindPrefix, entry))
        return;
    // The prefix picks the list and the number the entry: "Asm3" shows the document in
    // asmSlots[3].
    const int slot = (kindPrefix == QLatin1String("Bas") ? m_data.basSlots : m_data.asmSlots)[entry];
    if (slot != ProjectData::Free)
        m_documents.showDocument(slot);
}

Addfile* Project::addfileWindow() const {
    return m_addfile;
}
