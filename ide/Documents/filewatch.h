#pragma once
// Watches the files of the open documents. When another program changes
// one, the user is asked whether to reload it (losing the changes made
// here) or to keep the text as it is, which then counts as unsaved; a file
// that went away is told about. The editor's own writes are recognised by
// the size and time it noted after each read and write.
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>

class DialogService;
class Documents;

class FileWatch : public QObject {
    Q_OBJECT
public:
    FileWatch(Documents& documents, DialogService& dialogs);

    // The file is as the editor read or wrote it just now.
    void note(const QString& path);
    // No document shows the file any more.
    void forget(const QString& path);
    QStringList watched() const { return m_watcher.files(); }

private:
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    void changed(const QString& path);
    void check(const QString& path);

    Documents& m_documents;
    DialogService& m_dialogs;
    QFileSystemWatcher m_watcher;
    QHash<QString, Stamp> m_stamps;
    QSet<QString> m_pending;
};
