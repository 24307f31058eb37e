#pragma once
// Build and run: the document is written to AppDir + "/ov~tmp.bas" (or the
// project saved), the build driver AppDir + "/make" is started, and when it
// has ended its error report AppDir + "/errfound.log" is shown in the error
// window, whose "Goto Line" takes the caret to the faulty line. Owns the
// error, compile and project options windows; each is created on first use
// and afterwards only hidden and shown again. The environment goes on
// meanwhile (it repaints) but is locked: no edit, no second build, and the
// keyboard belongs to the run window.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class CompileWindow;
class MakeProcess;
class RunLock;
class DialogService;
class Documents;
class Editor;
class Project;
class ProjectOptions;
class ShowErrors;
class QWidget;
struct ProjectData;

class Build : public QObject {
    Q_OBJECT
public:
    static const QString TempSource;    // "ov~tmp.bas"
    static const QString TempProgram;   // "ov~tmp.exe"
    static const QString TempDebugInfo; // "ov~tmp.dbg", the debug information of a debugged run
    static const QString Report;        // "errfound.log"

    Build(QWidget& frame, Documents& documents, ProjectData& project, Project& projectCommands,
          DialogService& dialogs);
    ~Build() override;

    // Menu "Run Program", F5 and the toolbar's Run. Returns at once; the
    // report is read when the driver has ended (finished()).
    void runProgram();
    // A run is shown in a window when the environment itself is on a
    // display; without one (the offscreen or minimal platform, no display
    // set) the program's output goes to the standard output.
    static bool runWindowShown();
    // True while the driver of a run or compile works.
    bool busy() const;
    // Before the environment closes: a running program is ended if the
    // user agrees (with its window and temporary files). False when the
    // user wants it to go on.
    bool askEndRun();
    // Ends the driver and the program it runs; the run's files go and no
    // report is read.
    void endRun();
    RunLock& lock() const { return *m_lock; }
    // Before a debugged run: writes the document's temporary source (or
    // saves the project) and gives the driver's words for a run under the
    // debugger; caption is the document's. False when there is nothing to
    // run or it could not be written (the user has been told).
    bool prepareDebugRun(QStringList& arguments, QString& caption);
    // Removes the temporary source, program and debug files of a run.
    void removeRunFiles();
    // Menu "Compile Program": holds the frame and shows the compile window.
    void showCompileWindow();
    // "Create Exe" of the compile window; returns at once like a run.
    void compileProgram();
    // Menu "Options..." of the Project menu.
    void showProjectOptions();

    // Shows the report's error, if any; fileName is the document's caption
    // for a single document (a project's report names its own file).
    // Returns true when an error was shown.
    bool readErrorReport(const QString& fileName, bool project);
    // Puts the caret at the start of the line (column 1), in the
    // window captioned fileName (the active one when there is none).
    void gotoLine(int line, const QString& fileName, int projectState);
    // The offset of the start of a line of text (CR LF line ends), -1 when
    // the line is below 1 or beyond the text.
    static int lineOffset(const QString& text, int line);

    // The windows, created on first use.
    ShowErrors* errorWindow();
    CompileWindow* compileWindow();
    ProjectOptions* optionsWindow();
    // Hides every window of the module (the frame is shutting down).
    void hideWindows();

signals:
    // "Create Exe" made the program at target without a reported error.
    void compiled(const QString& target);
    // A run or compile started by the menu is over and its report read.
    void finished();

private:
    // Writes the document's temporary source (or saves the project) and
    // gives the driver's words for the run; caption is the document's ("" for
    // a project). False when there is nothing to run or it could not be
    // written (the user has been told).
    bool prepareRun(QStringList& arguments, QString& caption);
    bool writeTempSource(Editor* editor, const QString& title);
    // Starts the driver and locks the environment until it ends; what then
    // happens is the job's.
    bool startMake(const QStringList& arguments, const QString& title, bool window);
    void makeEnded();
    void finishRun();
    void finishCompile();
    void browseExe();
    void removeIfExists(const QString& name);

    QWidget& m_frame;
    Documents& m_documents;
    ProjectData& m_data;
    Project& m_project;
    DialogService& m_dialogs;
    QPointer<ShowErrors> m_errors;
    QPointer<CompileWindow> m_compile;
    QPointer<ProjectOptions> m_options;
    MakeProcess* m_make;
    RunLock* m_lock;

    // The build the driver works on.
    struct Job {
        enum class Kind { None, Run, Compile } kind = Kind::None;
        bool project = false;
        QString caption;  // the document's (single document)
        QString target;   // the executable of a compile
        bool ending = false; // ended by the user: no report is read
    } m_job;
};
