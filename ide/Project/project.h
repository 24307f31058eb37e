#pragma once
// The commands of the Project menu (create, load, save, close, add and
// remove files) and the project tree's contents.
#include <QObject>
#include <QPointer>
#include <QString>

class Addfile;
class Commands;
class DialogService;
class Documents;
class ProjectTree;
class QWidget;
struct ProjectData;

class Project : public QObject {
    Q_OBJECT
public:
    enum class Kind { Assembly = 0, Source = 1 };
    static const char* const ProjectFilter;

    Project(QWidget& frame, ProjectData& data, Documents& documents, Commands& commands,
            ProjectTree& tree, DialogService& dialogs);
    ~Project() override;

    void createProject();
    void loadProjectCommand();
    bool loadProject(const QString& path);
    // Menu "Save" (mode 1 with the project's file when it has one) and
    // "Save as..." (mode 0, which asks for the file first).
    void saveProjectCommand();
    void saveProjectAsCommand();
    // False when the project file or one of its files was not saved.
    bool saveProject(int mode, const QString& path);
    void closeProject();
    void showAddFile(Kind kind);
    void addFileToProject(const QString& key);
    void removeProjectFile();
    // Shows the window of a file node (tree double-click).
    void showEntry(const QString& key);

    Addfile* addfileWindow() const;

private:
    QString saveProjectDocumentAs(int slot, Kind kind);
    bool askToCloseDocuments(const QString& title);
    void forgetSlot(int slot);
    void rebuildTree();
    void setCaption(const QString& caption);

    QWidget& m_frame;
    ProjectData& m_data;
    Documents& m_documents;
    Commands& m_commands;
    ProjectTree& m_tree;
    DialogService& m_dialogs;
    QPointer<Addfile> m_addfile;
};
