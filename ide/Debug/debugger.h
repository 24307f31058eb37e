#pragma once
// The Debug menu's work: runs the program under dosvm's debugger through
// the build driver, talks gdb's protocol to it, keeps the breakpoints of
// the documents in the program, steps by BASIC line, shows the line where
// the program stands in its document and the watched values.
//
// Stepping sets breakpoints on line labels: Step Into stops at the next
// line label met; Step Over goes on past the labels met deeper in the
// stack than the line it started from (a SUB or a GOSUB routine); Step Out
// past those at the same depth or deeper. A breakpoint of the user stops
// every kind of step.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

#include "Debug/debuginfo.h"

class Build;
class CodeEdit;
class Documents;
class Editor;
class GdbClient;
class QAction;
class QMainWindow;
class QProcess;
class QWidget;
class WatchWindow;
struct ProjectData;

class Debugger : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Stopped };
    enum class Mode { Continue, StepInto, StepOver, StepOut, ToCursor };

    Debugger(QMainWindow& frame, Documents& documents, Build& build, ProjectData& project);
    ~Debugger() override;

    // The menu entries.
    void toggleBreakpoint();
    // A document's breakpoints changed (by the menu or the line numbers):
    // the program takes them at once, a running one too.
    void breakpointsEdited();
    void startOrContinue();
    void stepInto();
    void stepOver();
    void stepOut();
    void runToCursor();
    void stop();
    // The environment closes during a session: the driver, dosvm and its
    // window end at once, and the temporary files go.
    void endSession();

    // What a session leaves usable in the frame (the Debug menu's entries)
    // and what it disables beside the other entries (the project tree).
    void setSessionFrame(const QList<QAction*>& kept, const QList<QWidget*>& disabled);

    State state() const { return m_state; }
    WatchWindow* watchWindow() const { return m_watch; }
    // Where the program stands (file as the debug file names it, line) and
    // what stopped it there ("" for a breakpoint or a step).
    QString stopFile() const { return m_stopFile; }
    int stopLine() const { return m_stopLine; }
    QString stopMessage() const { return m_stopMessage; }
    // How the last session ended ("" while one runs).
    QString endMessage() const { return m_endMessage; }

signals:
    // The program stopped at a line, and the watched values are read.
    void stopped();
    // The session is over (the program ended or was stopped).
    void finished();
    void stateChanged();

private:
    // Idle: starts a session that begins with mode; stopped: resumes.
    void go(Mode mode);
    // Writes the source, starts the driver with -gdb 0 and waits for
    // dosvm's line that names the port.
    void start(Mode mode);
    // Locks the environment for the session (Build's RunLock).
    void lockFrame();
    // The driver's stderr: the port line connects, the rest is passed on.
    void readMakeErrors();
    // The driver ended: a build error is shown, and the session is over.
    void makeFinished();
    // Connected: the debug information is read and the first run begins.
    void attached();
    // Sets the breakpoints mode needs (the user's, rt_Error, all line
    // labels for a step, the caret's line) and lets the program run.
    void resume(Mode mode);
    // Makes the breakpoints in the program the set wanted.
    void syncBreakpoints(const QSet<uint32_t>& wanted);
    // The addresses of the marked lines of the debugged documents.
    QSet<uint32_t> userBreakpoints() const;
    // The address of the caret's line (or the next with code); 0 if none.
    uint32_t cursorAddress() const;
    // A stop reply: the end, a trap (breakpoint, step) or a fault.
    void onStop(const QByteArray& reply);
    // A trap at a breakpoint: goes on for a Step Over or Out that is
    // still deeper than where it began, stops otherwise.
    void onTrap(const QList<uint32_t>& regs);
    // The library's rt_Error was reached: its message and the line of its
    // caller.
    void onRunTimeError(const QList<uint32_t>& regs);
    // The line of the nearest return address into the program's code on
    // the stack at esp (nullptr when there is none).
    void findLineOnStack(uint32_t esp, std::function<void(const DebugInfo::Line*)> done);
    // The program stands at line: its document shows it, the Watch
    // window says why and reads the values.
    void showStop(const DebugInfo::Line* line, const QString& message);
    // Reads every listed value, then emits stopped.
    void refreshWatch();
    // The program is over (its end, Stop, an error before it ran).
    void ended(const QString& message);
    // Lets a driver that still runs (a held window) go on alone.
    void releaseMake();
    // Closes the session: the marks and temporary files go, Idle.
    void finish();
    void setState(State s);
    // The document window of a file of the debug information.
    CodeEdit* documentOf(const QString& file, bool show) const;
    // The texts of the documents the program was built from.
    QList<CodeEdit*> debuggedDocuments() const;
    void clearExecutionLine();

    QMainWindow& m_frame;
    Documents& m_documents;
    Build& m_build;
    ProjectData& m_data;
    WatchWindow* m_watch;
    GdbClient* m_client;
    QProcess* m_make = nullptr;
    QList<QAction*> m_keptEntries;
    QList<QWidget*> m_lockedWidgets;
    DebugInfo m_info;

    State m_state = State::Idle;
    Mode m_mode = Mode::Continue;
    Mode m_firstMode = Mode::Continue;
    bool m_project = false;
    bool m_stopping = false;
    bool m_faulted = false;
    bool m_resyncing = false;        // stopped for a new set of breakpoints
    QString m_caption;               // the debugged document's (not a project)
    QByteArray m_errText;            // the driver's stderr not yet read
    uint32_t m_fromEsp = 0;          // the stack where a step began
    uint32_t m_cursorTarget = 0;
    QSet<uint32_t> m_inserted;       // breakpoints set in the program
    QPointer<CodeEdit> m_shownIn;    // the document showing the execution line
    QString m_stopFile;
    int m_stopLine = 0;
    QString m_stopMessage;
    QString m_endMessage;
};
