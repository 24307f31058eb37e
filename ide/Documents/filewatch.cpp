/*
 * Turns raw signals from the file system into at most one question per settled change. For each
 * noted absolute path a stamp of existence, size and modification time is kept; a signal starts a
 * short wait, after which a fresh stamp is compared with the kept one. Only a difference leads on
 * to the slot lookup and the dialog, and the document is then either reloaded or marked as
 * modified. The editor has to call note after its own reads and writes, or they would look like
 * another program's.
 */
#include "Documents/filewatch.h"

#include "Dialogs/dialogservice.h"
#include "Documents/documents.h"
#include "Documents/textfile.h"
#include "Editor/editor.h"

#include <QFileInfo>
#include <QTimer>

using Icon = DialogService::Icon;
using Buttons = DialogService::Buttons;
using Answer = DialogService::Answer;

FileWatch::FileWatch(Documents& documents, DialogService& dialogs)
    : QObject(&documents), m_documents(documents), m_dialogs(dialogs) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::changed);
}

FileWatch::Stamp FileWatch::stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

void FileWatch::note(const QString& path) {
    if (!QFileInfo(path).isAbsolute())
        return;
    m_stamps.insert(path, stampOf(path));
    // A missing file still gets a stamp, but the watcher can only take a path that exists; check
    // adds the watch once the file is back.
    if (QFileInfo::exists(path) && !m_watcher.files().contains(path))
        m_watcher.addPath(path);
}

void FileWatch::forget(const QString& path) {
    m_stamps.remove(path);
    m_watcher.removePath(path);
}

void FileWatch::changed(const QString& path) {
    // A program writes a file in several steps, and a save that replaces
    // the file ends the watch on it: look once things have settled.
    if (m_pending.contains(path))
        return;
    // Further signals within the 200 ms fold into this one look. The path leaves the set before
    // check runs, so a change signalled while a dialog is open can schedule another look.
    m_pending.insert(path);
    QTimer::singleShot(200, this, [this, path] {
        m_pending.remove(path);
        check(path);
    });
}

void FileWatch::check(const QString& path) {
    if (!m_stamps.contains(path))
        return;
    const Stamp now = stampOf(path);
    if (now.exists && !m_watcher.files().contains(path))
        m_watcher.addPath(path);
    if (now == m_stamps.value(path))
        return;
    // Stored before any dialog opens, so the same state of the file is not asked about twice,
    // whatever the answer.
    m_stamps.insert(path, now);
    const int slot = m_documents.slotOfFile(path);
    Editor* e = m_documents.editor(slot);
    if (!e)
        return;
    if (!now.exists) {
        m_dialogs.message(Icon::Exclamation, Buttons::Ok, e->caption(),
                          QStringLiteral("The file has been deleted or moved by another program.\r\n"
                                         "Its text stays here; saving writes the file again."));
        m_documents.setModified(slot, true);
        return;
    }
    QString question = QStringLiteral("The file has been changed by another program.\r\n");
    question += m_documents.isModified(slot)
                    ? QStringLiteral("Reload it and lose the changes made here ?")
                    : QStringLiteral("Reload it ?");
    QString text;
    QString error;
    TextFormat format;
    if (m_dialogs.message(Icon::Question, Buttons::YesNo, e->caption(), question) == Answer::Yes &&
        TextFile::read(path, text, error, &format)) {
        m_documents.loadText(slot, text, format);
        return;
    }
    // Kept: the text here differs from the file, so it counts as unsaved.
    m_documents.setModified(slot, true);
}
