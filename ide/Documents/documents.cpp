/*
 * Keeps the open documents in a table of slots, where one index leads to the window, the used
 * mark, the unsaved flag and the text format of a document. Opening reads the file first, then
 * newDocument claims a slot and loadText fills it. Saving goes through writeEditor, which asks
 * before characters are lost and clears the unsaved flag after the write has succeeded. When a
 * window closes, queryClose decides whether it may go and unload frees its slot. Search, replace
 * and the clipboard work on activeEditor, with offsets that count a line end as the two characters
 * CR LF.
 */
#include "Documents/documents.h"

#include "Dialogs/dialogservice.h"
#include "Documents/filewatch.h"
#include "Documents/textfile.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Project/filenames.h"
#include "Project/projectdata.h"

#include <QFileInfo>
#include <QMdiArea>

// Pairs of name and pattern for the file dialogs. Their order matters: the dialog service
// preselects the second pair, here the *.bas files.
const char* const Documents::DocumentFilter =
    "All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|Text Files (*.txt)|*.txt";

namespace {

using Icon = DialogService::Icon;
using Buttons = DialogService::Buttons;
using Answer = DialogService::Answer;

// Upper case one character at a time, so offsets stay as they are.
QString upperChars(QString text) {
    // QString::toUpper can lengthen a text ("ß" becomes "SS") and so shift the offsets behind it.
    // Mapping single characters keeps the length, so a match at offset 12 of the result is at 12
    // in the document too.
    for (QChar& c : text)
        c = c.toUpper();
    return text;
}

} // namespace

Documents::Documents(QMdiArea& area, Commands& commands, DialogService& dialogs,
                     const ProjectData& project)
    : QObject(&area), m_area(area), m_commands(commands), m_dialogs(dialogs),
      m_project(project), m_watch(new FileWatch(*this, dialogs)) {
    // The signal also comes with a null window when none is active; the cast then gives null and
    // the save rule is left as it was.
    connect(&m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (auto* e = qobject_cast<Editor*>(w))
            m_commands.applySaveRuleOnActivation(e->caption());
    });
}

// Makes a hidden window that belongs to no slot yet: window() files it in the table, and
// showDocument makes it visible once a document uses it.
Editor* Documents::createWindow() {
    auto* e = new Editor(*this);
    e->setWindowIcon(m_icon);
    m_area.addSubWindow(e);
    e->hide();
    CodeEdit* text = e->text();
    // The flag and the "*" follow the text: an edit sets them, and undoing
    // back to the text last saved (or read) clears them. A document marked
    // unsaved for another reason (unnamed, changed on disk) cannot get back
    // to that state by undo (see setModified).
    connect(text->document(), &QTextDocument::modificationChanged, this, [this, e](bool changed) {
        // An unnamed document has no saved text to come back to.
        if (!changed && FileNames::isUntitled(e->caption()))
            return;
        m_modified[std::clamp(e->slot(), 0, SlotCount)] = changed ? -1 : 0;
        e->setWindowModified(changed);
    });
    connect(text, &CodeEdit::focusReceived, this,
            [this, e] { m_commands.applySaveRuleOnFocus(e->caption()); });
    return e;
}

// The window of a slot, or nullptr for an index outside the table or a slot without a window. A
// window found here need not hold a document, since applyFont and applyBackColor create windows
// for unused slots too; slotUsed tells the two apart.
Editor* Documents::editor(int slot) const {
    return slot >= 0 && slot < SlotCount ? m_windows[slot].data() : nullptr;
}

// Creates the window on first use. The index is not checked here, so callers must pass 0 to
// SlotCount - 1.
Editor* Documents::window(int slot) {
    if (!m_windows[slot])
        m_windows[slot] = createWindow();
    return m_windows[slot];
}

Editor* Documents::activeEditor() const {
    // currentSubWindow still names a window while the frame itself is inactive, for example behind
    // a dialog. Hidden windows and the sentinel do not count as documents the user works in.
    auto* e = qobject_cast<Editor*>(m_area.currentSubWindow());
    return e && !e->isHidden() && e->slot() != Editor::Sentinel ? e : nullptr;
}

bool Documents::slotUsed(int slot) const {
    return slot >= 0 && slot < SlotCount && m_slotUsed[slot] == 1;
}

// Unlike slotUsed, this accepts SlotCount itself: the flags have one element more than there are
// document slots.
bool Documents::isModified(int slot) const {
    return slot >= 0 && slot <= SlotCount && m_modified[slot] == -1;
}

void Documents::setModified(int slot, bool modified) {
    if (slot < 0 || slot > SlotCount)
        return;
    // The flag is -1 for unsaved and 0 for saved, and isModified tests for exactly -1. It is set
    // before the early return because the extra element at SlotCount has a flag but no window
    // here.
    m_modified[slot] = modified ? -1 : 0;
    if (slot == SlotCount || !m_windows[slot])
        return;
    m_windows[slot]->setWindowModified(modified);
    // Clearing the text document's own flag also makes the present text the state that undo has to
    // reach for modificationChanged to report it unmodified again.
    m_windows[slot]->text()->document()->setModified(modified);
}

// Callers ask this before they show a file dialog or count up a caption, so the user is not led
// through a choice that cannot be carried out. It tells the user itself when the table is full.
bool Documents::checkFreeSlot() {
    for (int used : m_slotUsed)
        if (used == 0)
            return true;
    m_dialogs.message(Icon::Exclamation, Buttons::Ok, QStringLiteral("Too many windows"),
                      QStringLiteral("All 26 document windows are in use"));
    return false;
}

// Claims the lowest free slot and returns it, or -1 after the message when all are taken. With
// slots 0, 1 and 3 used, the new document gets 2.
int Documents::newDocument(const QString& caption) {
    int slot = 0;
    while (slot < SlotCount && m_slotUsed[slot] == 1)
        ++slot;
    if (slot == SlotCount) {
        checkFreeSlot();
        return -1;
    }
    Editor* e = window(slot);
    // A slot can be used again, so the format of the file it held before must not decide how this
    // one is saved.
    m_formats[slot] = TextFormat();
    e->setTag(QString::number(slot));
    e->setCaption(caption);
    m_slotUsed[slot] = 1;
    // While a project loads, its documents stay hidden instead of each one taking the focus in
    // turn.
    if (m_project.loading != 1)
        showDocument(slot);
    m_commands.enableDocumentCommands();
    return slot;
}

void Documents::showDocument(int slot) {
    Editor* e = editor(slot);
    if (!e)
        return;
    e->show();
    m_area.setActiveSubWindow(e);
    e->text()->setFocus();
}

bool Documents::anyDocumentOpen() const {
    for (int used : m_slotUsed)
        if (used == 1)
            return true;
    return false;
}

bool Documents::closeDocument(int slot) {
    Editor* e = editor(slot);
    // A slot without a document counts as closed, so the result is false just when the window
    // refused to go.
    return !slotUsed(slot) || !e || e->closeByProgram();
}

bool Documents::closeAllDocuments(bool leaving) {
    int unsaved = 0;
    // "No to All" is offered only on leaving with at least two unsaved documents: with one, it
    // would mean the same as "No".
    for (int slot = 0; slot < SlotCount; ++slot)
        unsaved += slotUsed(slot) && isModified(slot) ? 1 : 0;
    m_offerNoToAll = leaving && unsaved > 1;
    m_noToAll = false;
    bool closed = true;
    // Stops at the first window that stays open. Documents closed before it stay closed; a Cancel
    // does not bring them back.
    for (int slot = 0; slot < SlotCount && closed; ++slot)
        closed = !slotUsed(slot) || closeDocument(slot);
    // Both flags belong to this one pass. Left set, m_noToAll would let a later single close drop
    // unsaved text without a question.
    m_offerNoToAll = false;
    m_noToAll = false;
    return closed;
}

int Documents::slotOfFile(const QString& path) const {
    const QFileInfo wanted(path);
    for (int slot = 0; slot < SlotCount; ++slot) {
        Editor* e = editor(slot);
        if (!e || !slotUsed(slot) || FileNames::isUntitled(e->caption()))
            continue;
        // Captions of named documents are their paths. Comparing absolute paths as well finds a
        // file opened once by a relative and once by a full path.
        if (e->caption() == path || QFileInfo(e->caption()).absoluteFilePath() == wanted.absoluteFilePath())
            return slot;
    }
    return -1;
}

bool Documents::bringUpIfOpen(const QString& path) {
    const int slot = slotOfFile(path);
    if (slot < 0)
        return false;
    showDocument(slot);
    m_dialogs.message(Icon::Information, Buttons::Ok, QStringLiteral("Open"),
                      path + QStringLiteral("\r\nis open already: its window is brought up."));
    return true;
}

void Documents::newUntitled() {
    if (!checkFreeSlot())
        return;
    // The number goes up with each new document and is not lowered here when one closes, so
    // captions do not repeat.
    m_untitledCount += 1;
    const int slot = newDocument(FileNames::untitledCaption(m_untitledCount));
    // An unnamed document counts as unsaved from the start, even while empty, so closing it asks.
    setModified(slot, true);
}

void Documents::openDocument() {
    if (m_project.state == 1) {
        m_dialogs.message(Icon::Exclamation, Buttons::Ok, QStringLiteral("Oops!"),
                          QStringLiteral("Use Add file when working with projects"));
        return;
    }
    if (!checkFreeSlot())
        return;
    const QString path =
        m_dialogs.openFileName(QString::fromLatin1(DocumentFilter), DialogService::OpenFlags);
    if (path.isEmpty() || bringUpIfOpen(path))
        return;
    QString text;
    TextFormat format;
    // The file is read before a slot is claimed, so a failed read leaves no empty window behind.
    if (!readFile(path, text, &format))
        return;
    const int slot = newDocument(path);
    loadText(slot, text, format);
    emit fileUsed(path);
}

// True means the file has a window now, whether it was opened here or was open already.
bool Documents::openPath(const QString& path) {
    if (bringUpIfOpen(path))
        return true;
    if (!checkFreeSlot())
        return false;
    QString text;
    TextFormat format;
    if (!readFile(path, text, &format))
        return false;
    const int slot = newDocument(path);
    loadText(slot, text, format);
    emit fileUsed(path);
    return true;
}

void Documents::loadText(int slot, const QString& text, const TextFormat& format) {
    Editor* e = editor(slot);
    if (!e)
        return;
    e->text()->setCrlfText(text);
    // Cleared after the text is in, so that filling the window does not leave the document marked
    // as edited.
    setModified(slot, false);
    m_watch->note(e->caption());
    if (slot < 0 || slot >= SlotCount)
        return;
    m_formats[slot] = format;
    if (format.utf8)
        m_dialogs.message(Icon::Information, Buttons::Ok, e->caption(),
                          QStringLiteral("The file is UTF-8 text. It is shown as such and saved "
                                         "as UTF-8 again.\r\nThe compiler reads 8-bit text: a "
                                         "build asks before characters beyond it become \"?\"."));
    if (format.mixedLineEnds)
        m_dialogs.message(Icon::Information, Buttons::Ok, e->caption(),
                          QStringLiteral("The file's lines end in different ways (CR LF, LF, "
                                         "CR).\r\nSaving writes CR LF at the end of every line."));
}

// Shows the failure to the user itself; callers just give up on false.
bool Documents::readFile(const QString& path, QString& text, TextFormat* format) {
    QString error;
    if (TextFile::read(path, text, error, format))
        return true;
    m_dialogs.message(Icon::Stop, Buttons::Ok, QStringLiteral("File error"),
                      TextFile::failureText(QStringLiteral("Could not read"), path, error));
    return false;
}

bool Documents::confirmEncodable(Editor* e, const QString& question) {
    CodeEdit* t = e->text();
    const QString text = t->crlfText();
    const qsizetype at = TextFile::firstUnencodable(text);
    if (at < 0)
        return true;
    const int line = int(text.left(at).count(QStringLiteral("\r\n"))) + 1;
    const Answer answer = m_dialogs.message(
        Icon::Exclamation, Buttons::YesNo, e->caption(),
        QStringLiteral("The text holds characters that an 8-bit file cannot hold,\r\n"
                       "the first one \"%1\" in line %2. They would be written as \"?\".\r\n")
                .arg(text.mid(at, 1))
                .arg(line) +
            question);
    if (answer == Answer::Yes)
        return true;
    // On No the character is selected, so the user sees what to change.
    t->setCrlfSelection(int(at), 1);
    return false;
}

// Writes the text to path, which for Save As is not yet the caption. False means that the user
// declined or the write failed; the unsaved flag then stays as it was.
bool Documents::writeEditor(Editor* e, const QString& path) {
    const int slot = e->slot();
    const TextFormat format = slot >= 0 && slot < SlotCount ? m_formats[slot] : TextFormat();
    // UTF-8 holds every character; an 8-bit file asks first.
    const bool lossy = !format.utf8 && TextFile::firstUnencodable(e->text()->crlfText()) >= 0;
    if (lossy && !confirmEncodable(e, QStringLiteral("Save anyway ?")))
        return false;
    QString error;
    if (!TextFile::writeDocument(path, e->text()->crlfText(), error, format)) {
        m_dialogs.message(Icon::Stop, Buttons::Ok, QStringLiteral("File error"),
                          TextFile::failureText(QStringLiteral("Could not save"), path, error));
        return false;
    }
    // The window shows what the file now holds: "?" for what it could not.
    if (lossy)
        showAsWritten(e->text());
    // Must come after showAsWritten, whose replacements are edits and would mark the just saved
    // text as unsaved.
    setModified(slot, false);
    m_watch->note(path);
    return true;
}

// Puts "?" for each character above 0xFF, in one undo step. One character replaces one, so the
// positions taken from raw at the start stay right throughout. The paragraph separator is above
// 0xFF as well but stands for a line end, so it is skipped.
void Documents::showAsWritten(CodeEdit* text) {
    const QString raw = text->document()->toRawText();
    QTextCursor c(text->document());
    c.beginEditBlock();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i].unicode() <= 0xFF || raw[i] == QChar::ParagraphSeparator)
            continue;
        c.setPosition(int(i));
        c.setPosition(int(i) + 1, QTextCursor::KeepAnchor);
        c.insertText(QStringLiteral("?"));
    }
    c.endEditBlock();
}

bool Documents::saveDocument() {
    if (!anyDocumentOpen())
        return false;
    Editor* e = activeEditor();
    return e && saveEditor(e);
}

bool Documents::saveDocumentAs() {
    Editor* e = activeEditor();
    return e && saveEditorAs(e);
}

bool Documents::saveEditor(Editor* e) {
    return writeEditor(e, e->caption());
}

bool Documents::saveEditorAs(Editor* e) {
    const QString path =
        m_dialogs.saveFileName(QString::fromLatin1(DocumentFilter), DialogService::SaveFlags);
    if (path.isEmpty() || !writeEditor(e, path))
        return false;
    // The caption changes after the write has succeeded, so a failed Save As leaves the document
    // under its old name.
    e->setCaption(path);
    emit fileUsed(path);
    // The text gets the focus back from the dialog, which applies the save
    // rule to the new caption.
    if (e == activeEditor())
        m_commands.applySaveRuleOnFocus(path);
    return true;
}

void Documents::copyText() {
    if (Editor* e = activeEditor())
        m_dialogs.setClipboardText(e->text()->crlfSelectedText());
}

void Documents::cutText() {
    if (Editor* e = activeEditor()) {
        // The clipboard takes the text first, as the next step removes the selection it is read
        // from.
        m_dialogs.setClipboardText(e->text()->crlfSelectedText());
        e->text()->replaceSelection(QString());
    }
}

void Documents::pasteText() {
    if (Editor* e = activeEditor())
        e->text()->replaceSelection(m_dialogs.clipboardText());
}

bool Documents::findText(const QString& what, int caseFlag) {
    Editor* e = activeEditor();
    if (!e || what.isEmpty())
        return false;
    CodeEdit* t = e->text();
    QString text = t->crlfText();
    QString wanted = what;
    if (caseFlag == 0) {
        wanted = upperChars(wanted);
        text = upperChars(text);
    }
    // Begin after the start of the selection, so that repeating a search
    // moves on from the match it selected; without a selection, at the caret.
    const int start = t->crlfSelectionStart() + (t->crlfSelectionLength() > 0 ? 1 : 0);
    // Both texts are in upper case already when case is ignored, so the comparison itself is
    // exact. The search runs to the end of the text and does not start over at the top.
    const qsizetype found = text.indexOf(wanted, start, Qt::CaseSensitive);
    if (found < 0) {
        tellNotFound();
        return false;
    }
    t->setCrlfSelection(int(found), int(wanted.size()));
    return true;
}

void Documents::tellNotFound() {
    m_dialogs.message(Icon::Exclamation, Buttons::Ok, QStringLiteral("Not found !!"),
                      QStringLiteral("String couldn't be found"));
}

// Replaces the selection if it is a match, then selects the next one. With no match selected yet
// it just searches, so the first call may replace nothing. The result says whether another match
// was found, not whether one was replaced.
bool Documents::replaceText(const QString& what, const QString& with, int caseFlag) {
    Editor* e = activeEditor();
    if (!e || what.isEmpty())
        return false;
    CodeEdit* t = e->text();
    const QString selected = t->crlfSelectedText();
    if (caseFlag == 0 ? upperChars(selected) == upperChars(what) : selected == what)
        t->replaceSelection(with);
    return findText(what, caseFlag);
}

int Documents::replaceAll(const QString& what, const QString& with, int caseFlag) {
    Editor* e = activeEditor();
    if (!e || what.isEmpty())
        return 0;
    CodeEdit* t = e->text();
    const QString text = caseFlag == 0 ? upperChars(t->crlfText()) : t->crlfText();
    const QString wanted = caseFlag == 0 ? upperChars(what) : what;
    QList<qsizetype> found;
    // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2. All are collected before the
    // first change, so a replacement that contains the wanted text is not searched again.
    for (qsizetype at = text.indexOf(wanted); at >= 0; at = text.indexOf(wanted, at + wanted.size()))
        found << at;
    if (found.isEmpty()) {
        tellNotFound();
        return 0;
    }
    // From the last match back, so the offsets before each stay valid.
    QTextCursor step = t->textCursor();
    // Edit blocks belong to the document, so this cursor's block also joins the changes made
    // through t into one undo step.
    step.beginEditBlock();
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        t->setCrlfSelection(int(found[i]), int(wanted.size()));
        t->replaceSelection(with);
    }
    step.endEditBlock();
    return int(found.size());
}

void Documents::applyFont() {
    Editor* active = activeEditor();
    QFont font = active ? active->text()->font() : Editor::templateFont();
    if (!m_dialogs.chooseFont(font, DialogService::FontFlags))
        return;
    // Takes over family, size, bold and italic; other choices of the dialog, such as underline,
    // are dropped.
    QFont applied(font.family(), font.pointSize());
    applied.setBold(font.bold());
    applied.setItalic(font.italic());
    // window() creates the missing windows, so documents opened later in those slots have the font
    // as well.
    for (int slot = 0; slot < SlotCount; ++slot)
        window(slot)->text()->setFont(applied);
}

void Documents::applyBackColor() {
    Editor* active = activeEditor();
    QColor color = active ? active->text()->background() : QColor(Qt::white);
    if (!m_dialogs.chooseColor(color))
        return;
    for (int slot = 0; slot < SlotCount; ++slot)
        window(slot)->text()->setBackground(color);
}

// Answers whether the window may close. The order of the tests matters: a project's window is
// hidden before the unsaved question, since its text stays loaded and nothing is lost.
bool Documents::queryClose(Editor* e, bool byUser) {
    const int slot = e->slot();
    if (slot == Editor::Sentinel || !slotUsed(slot))
        return true;
    if (byUser && m_project.state == 1) {
        // A project keeps its files: the close box only hides the window.
        e->hide();
        // Returning false keeps the slot in use, so the document stays part of the table; another
        // window becomes the active one.
        m_area.activateNextSubWindow();
        return false;
    }
    if (!isModified(slot) || m_noToAll)
        return true;
    const Answer answer = m_dialogs.message(
        Icon::Exclamation, m_offerNoToAll ? Buttons::YesNoToAllCancel : Buttons::YesNoCancel,
        e->caption(), QStringLiteral("File has not been saved\r\nSave changes ?"));
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::NoToAll) {
        // This one and every other unsaved document close without saving.
        m_noToAll = true;
        return true;
    }
    if (answer == Answer::Yes) {
        // The window stays open when its text could not be saved.
        return FileNames::isUntitled(e->caption()) ? saveEditorAs(e) : saveEditor(e);
    }
    return true;
}

void Documents::unload(Editor* e) {
    const int slot = e->slot();
    if (slot != Editor::Sentinel && slot >= 0 && slot < SlotCount) {
        m_slotUsed[slot] = 0;
        // The used mark was cleared above, so this search skips the closing window itself. The
        // watch on the file ends unless another slot still shows it.
        if (slotOfFile(e->caption()) < 0)
            m_watch->forget(e->caption());
        m_modified[slot] = 0;
        // A closed window is gone; its slot starts again from the template.
        m_windows[slot] = nullptr;
        emit documentClosed(slot);
    }
    if (!anyDocumentOpen())
        m_commands.disableDocumentCommands();
}

// The sentinel must not stay visible or keep the activation: it is hidden at once, and a
// document's window is sought when none is active.
void Documents::sentinelShown(Editor* e) {
    e->hide();
    if (!activeEditor())
        m_area.activateNextSubWindow();
    if (!anyDocumentOpen())
        m_commands.disableDocumentCommands();
}
