#pragma once
// The document table: 26 slots, each with its window, whether it holds an
// open document and whether that document has unsaved changes, plus the
// numbering of unnamed documents and the last search. Every operation on
// documents (new, open, save, close, clipboard, search, font, colour) goes
// through here; the active document is always asked of the MDI area.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

#include "Documents/textfile.h"

class Commands;
class DialogService;
class CodeEdit;
class Editor;
class FileWatch;
class QMdiArea;
struct ProjectData;

class Documents : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotCount = 26;
    static const char* const DocumentFilter;

    Documents(QMdiArea& area, Commands& commands, DialogService& dialogs,
              const ProjectData& project);

    // The icon every document window shows in its title bar.
    void setWindowIcon(const QIcon& icon) { m_icon = icon; }

    Editor* editor(int slot) const;  // null when the slot has no window
    Editor* window(int slot);        // creates the window, hidden, if needed
    Editor* activeEditor() const;
    bool slotUsed(int slot) const;
    bool isModified(int slot) const;
    void setModified(int slot, bool modified);
    int untitledCount() const { return m_untitledCount; }
    // Returns the counter's value, then counts on (how project files number
    // their new documents).
    int takeUntitledCount() { return m_untitledCount++; }

    // False, after telling the user, when all slots hold documents.
    bool checkFreeSlot();
    // Takes the lowest free slot for a document with this caption and shows
    // its window (unless a project is loading). -1 when no slot is free.
    int newDocument(const QString& caption);
    bool anyDocumentOpen() const;
    // Closes every open document as the program does; false when the user
    // kept one open.
    // When the program is leaving and several documents have unsaved
    // changes, each question also offers "No to All".
    bool closeAllDocuments(bool leaving = false);
    bool closeDocument(int slot);
    void showDocument(int slot);

    // The slot whose document is the file at path, -1 when none is.
    int slotOfFile(const QString& path) const;
    // When the file at path is open already: brings its window up, tells
    // the user and returns true.
    bool bringUpIfOpen(const QString& path);

    void newUntitled();
    void openDocument();
    // Opens the file at path as a new document without asking for a name
    // (the files named on the command line); false with a message when it
    // cannot be read or no window is free.
    bool openPath(const QString& path);
    bool saveDocument();
    bool saveDocumentAs();
    bool saveEditor(Editor* editor);
    bool saveEditorAs(Editor* editor);
    // Writes the window's text to path and marks it saved; tells the user
    // and returns false when the file cannot be written.
    bool writeEditor(Editor* editor, const QString& path);
    // True when the window's text can be written as it stands, or when the
    // user, told which characters an 8-bit file cannot hold, answers Yes
    // to the question (for instance "Save anyway ?"). On No the first such
    // character is selected.
    bool confirmEncodable(Editor* editor, const QString& question);
    // After a save that wrote "?" for characters an 8-bit file cannot hold:
    // the text shows those "?" too (one step to undo).
    static void showAsWritten(CodeEdit* text);
    // Reads a file for a document; tells the user when it cannot.
    bool readFile(const QString& path, QString& text, TextFormat* format = nullptr);
    // Puts a file's text into a slot's window as its unedited contents;
    // saving writes it in format again (a UTF-8 file is named as such, a
    // file with mixed line ends told that it is saved with CR LF).
    void loadText(int slot, const QString& text, const TextFormat& format = TextFormat());

    void cutText();
    void copyText();
    void pasteText();
    bool findText(const QString& what, int caseFlag);
    // Replace: a selection that is the text looked for is replaced, then the
    // next match is selected (or "not found" told) as findText does.
    bool replaceText(const QString& what, const QString& with, int caseFlag);
    // Replace All: every match of the active document, as one step to
    // undo; the number replaced (none: "not found" is told).
    int replaceAll(const QString& what, const QString& with, int caseFlag);
    void applyFont();
    void applyBackColor();

    FileWatch& fileWatch() const { return *m_watch; }

    QString lastSearchText;
    int lastSearchCase = 0;

    // The close path of a window: whether it may close (it may only be
    // hidden, or the user may keep it), then the freeing of its slot.
    bool queryClose(Editor* editor, bool byUser);
    void unload(Editor* editor);
    void sentinelShown(Editor* editor);

signals:
    void documentClosed(int slot);
    // A file was opened as a document or a document saved under a new name.
    void fileUsed(const QString& path);

private:
    Editor* createWindow();
    void tellNotFound();

    QMdiArea& m_area;
    Commands& m_commands;
    DialogService& m_dialogs;
    const ProjectData& m_project;
    std::array<QPointer<Editor>, SlotCount> m_windows;
    std::array<int, SlotCount> m_slotUsed{};
    std::array<int, SlotCount + 1> m_modified{}; // entry 26: the template window
    std::array<TextFormat, SlotCount> m_formats;  // how each slot's file is written
    int m_untitledCount = 0;
    FileWatch* m_watch;
    // While the program leaves: whether "No to All" is offered, and whether
    // it was chosen.
    bool m_offerNoToAll = false;
    bool m_noToAll = false;
    QIcon m_icon;
};
