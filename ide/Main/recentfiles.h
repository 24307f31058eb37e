#pragma once
// File, Recent Files: the last files opened or saved under a new name, the
// newest first, kept in the editor's directory (AppDir) in "ovrecent.txt",
// one path a line, read at start-up and written at shut-down. Picking one
// opens it as Open does.
#include <QObject>
#include <QStringList>

class Documents;
class DialogService;
class QMenu;
struct ProjectData;

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 8;
    static const QString FileName;

    RecentFiles(QMenu& menu, Documents& documents, const ProjectData& project,
                DialogService& dialogs);

    QStringList paths() const { return m_paths; }
    void add(const QString& path);
    void open(const QString& path);
    void load();
    void save() const;

private:
    void updateMenu();

    QMenu& m_menu;
    Documents& m_documents;
    const ProjectData& m_project;
    DialogService& m_dialogs;
    QStringList m_paths;
};
