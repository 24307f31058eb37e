#pragma once
// Main, the frame: menu bar, flat toolbar, project tree and the MDI area
// with the document windows. Routes every menu entry and toolbar button to
// one operation and keeps the frame's own rules (start-up, layout,
// shut-down, the tree's clicks, the search window).
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "Main/imagelist.h"
#include "Project/projectdata.h"

class Build;
class LanguageHelp;
class Debugger;
class Commands;
class DialogService;
class Documents;
class Project;
class ProjectTree;
class QMdiArea;
class QToolBar;
class ReplaceBox;
class SearchBox;
class RecentFiles;
class StatusLine;
class WindowMenu;
class SubBrowser;
class Tools;

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    static const char* const AboutText;

    explicit MainFrame(DialogService& dialogs, QWidget* parent = nullptr);
    ~MainFrame() override;

    Commands& commands() const { return *m_commands; }
    Documents& documents() const { return *m_documents; }
    Project& project() const { return *m_project; }
    ProjectData& projectData() { return m_projectData; }
    ProjectTree* tree() const { return m_tree; }
    QMdiArea* mdiArea() const { return m_area; }
    QToolBar* toolbar() const { return m_toolbar; }
    SearchBox* searchBox() const;
    const ImageList& images() const { return m_images; }

    // Toolbar1_ButtonClick: the button's key decides, compared exactly.
    void toolbarButtonClick(const QString& key);
    void showSearchWindow();
    // The replace window (the editor's own), shown above the frame.
    void showReplaceWindow();
    ReplaceBox* replaceBox() const;
    void searchAgain();
    void aboutBox();
    // Help: the language reference, at the entry of the word under the
    // active document's caret (F1), or at its start.
    void showLanguageHelp();
    LanguageHelp* languageHelp() const;

    // Commands whose windows come with the build, subs-browser and tools
    // modules; the entries exist and are enabled by the rules above.
    void runProgram();
    void compileProgram();
    void showSubsBrowser();
    void showProjectOptions();
    void runTool(int index);
    void customizeTools();

    // Build and run, the subs browser and the tools.
    Build& build() const { return *m_build; }
    Debugger& debugger() const { return *m_debugger; }
    Tools& tools() const { return *m_tools; }
    SubBrowser* subBrowser() const;

    // The editor's own additions: the status bar and the Window menu.
    StatusLine& statusLine() const { return *m_status; }
    WindowMenu& windowMenu() const { return *m_windowMenu; }
    RecentFiles& recentFiles() const { return *m_recent; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void routeCommands();
    void startUp();
    void makeToolbarFlat();
    void nodeClick();
    void treeDoubleClick();
    bool requireDocument();

    DialogService& m_dialogs;
    ImageList m_images;
    Commands* m_commands = nullptr;
    QWidget* m_picture1 = nullptr;
    QToolBar* m_toolbar = nullptr;
    QWidget* m_picture2 = nullptr;
    ProjectTree* m_tree = nullptr;
    QMdiArea* m_area = nullptr;
    ProjectData m_projectData;
    Documents* m_documents = nullptr;
    Project* m_project = nullptr;
    QPointer<SearchBox> m_search;
    QStringList m_toolNames{QString(), QString(), QString(), QString(), QString()};

    // Build and run, the subs browser and the tools.
    Build* m_build = nullptr;
    Debugger* m_debugger = nullptr;
    Tools* m_tools = nullptr;
    QPointer<SubBrowser> m_subBrowser;

    QPointer<ReplaceBox> m_replace;
    QPointer<LanguageHelp> m_help;
    StatusLine* m_status = nullptr;
    WindowMenu* m_windowMenu = nullptr;
    RecentFiles* m_recent = nullptr;
};
