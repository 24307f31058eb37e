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

#include "Debug/debuginfo.h"

class Build;
class CodeEdit;
class Documents;
class Editor;
class GdbClient;
class QMainWindow;
class QProcess;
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
    void go(Mode mode);
    void start(Mode mode);
    void readMakeErrors();
    void makeFinished();
    void attached();
    void resume(Mode mode);
    void syncBreakpoints(const QSet<uint32_t>& wanted);
    QSet<uint32_t> userBreakpoints() const;
    uint32_t cursorAddress() const;
    void onStop(const QByteArray& reply);
    void onTrap(const QList<uint32_t>& regs);
    void onRunTimeError(const QList<uint32_t>& regs);
    void findLineOnStack(uint32_t esp, std::function<void(const DebugInfo::Line*)> done);
    void showStop(const DebugInfo::Line* line, const QString& message);
    void refreshWatch();
    void ended(const QString& message);
    void releaseMake();
    void finish();
    void setState(State s);
    CodeEdit* documentOf(const QString& file, bool show) const;
    QList<CodeEdit*> debuggedDocuments() const;
    void clearExecutionLine();

    QMainWindow& m_frame;
    Documents& m_documents;
    Build& m_build;
    ProjectData& m_data;
    WatchWindow* m_watch;
    GdbClient* m_client;
    QProcess* m_make = nullptr;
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
