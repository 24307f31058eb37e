/*
 * Runs and compiles the active document or the open project through make, one job at a time.
 * runProgram() and compileProgram() save the project or write the temporary source, describe the
 * job in m_job and start the process; its finished signal leads to makeEnded(), where finishRun()
 * or finishCompile() reads the error report and removes temporary files. m_job must be filled in
 * before startMake(), which chooses the lock's text from it, and it lasts until makeEnded() clears
 * it.
 */
#include "Build/build.h"

#include "Addfile/addfile.h"
#include "Build/appdir.h"
#include "Build/errorreport.h"
#include "Build/makecommand.h"
#include "Build/makeprocess.h"
#include "Build/runlock.h"
#include "Compile/compilewindow.h"
#include "Dialogs/dialogservice.h"
#include "Documents/documents.h"
#include "Documents/textfile.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Project/project.h"
#include "Project/projectdata.h"
#include "ProjectOptions/projectoptions.h"
#include "ShowErrors/showerrors.h"
#include "Shared/framewindows.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>

// These are bare names: AppDir::file() puts them into the data directory, which is also make's
// working directory.
const QString Build::TempSource = QStringLiteral("ov~tmp.bas");
const QString Build::TempProgram = QStringLiteral("ov~tmp.exe");
const QString Build::TempDebugInfo = QStringLiteral("ov~tmp.dbg");
const QString Build::Report = QStringLiteral("errfound.log");

namespace {
using Icon = DialogService::Icon;
using Buttons = DialogService::Buttons;

const QString cantRun = QStringLiteral("Can't run");
const QString cantCompile = QStringLiteral("Can't compile");
const QString mustSave = QStringLiteral("You must save the project");
} // namespace

// Needs both a windowing platform and a display named in the environment. With "offscreen" the
// result is false even when DISPLAY is set; the prefix test also accepts names such as
// "wayland-egl".
bool Build::runWindowShown() {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

Build::Build(QWidget& frame, Documents& documents, ProjectData& project, Project& projectCommands,
             DialogService& dialogs)
    : QObject(&frame), m_frame(frame), m_documents(documents), m_data(project),
      m_project(projectCommands), m_dialogs(dialogs), m_make(new MakeProcess(this)),
      m_lock(new RunLock(frame)) {
    connect(m_make, &MakeProcess::finished, this, &Build::makeEnded);
}

// The three windows are created without being given a parent, so they are deleted here. One that
// was never opened is null, which delete allows.
Build::~Build() {
    delete m_errors;
    delete m_compile;
    delete m_options;
}

// The window is created at the first call and kept, so its signal is connected once and not again
// for each report.
ShowErrors* Build::errorWindow() {
    if (!m_errors) {
        m_errors = new ShowErrors;
        connect(m_errors, &ShowErrors::gotoLineRequested, this,
                [this](int line, const QString& file) { gotoLine(line, file, m_data.state); });
    }
    return m_errors;
}

CompileWindow* Build::compileWindow() {
    if (!m_compile) {
        m_compile = new CompileWindow;
        connect(m_compile, &CompileWindow::browseRequested, this, &Build::browseExe);
        connect(m_compile, &CompileWindow::createRequested, this, &Build::compileProgram);
    }
    return m_compile;
}

ProjectOptions* Build::optionsWindow() {
    if (!m_options) {
        m_options = new ProjectOptions;
        // The values go into the project's data in memory; nothing is written to a file at this
        // point.
        connect(m_options, &ProjectOptions::setRequested, this,
                [this](const QString& size, const QString& max) {
                    m_data.tempStringSize = size;
                    m_data.maxObjects = max;
                });
        // A value the compiler would refuse is not kept: the user is told
        // which box is wrong and corrects it.
        connect(m_options, &ProjectOptions::refused, this,
                [this](const QString& problem, QLineEdit* field) {
                    m_dialogs.message(Icon::Exclamation, Buttons::Ok,
                                      QStringLiteral("Project Options"), problem);
                    FrameWindows::present(m_frame, m_options, field);
                });
    }
    return m_options;
}

void Build::hideWindows() {
    // Goes to the pointers and not through errorWindow() and the like, which would create a window
    // just to hide it.
    for (QWidget* w : {static_cast<QWidget*>(m_errors.data()), static_cast<QWidget*>(m_compile.data()),
                       static_cast<QWidget*>(m_options.data())})
        if (w)
            w->hide();
}

bool Build::writeTempSource(Editor* editor, const QString& title) {
    // Always one line end more, as the driver reads whole lines.
    if (!m_documents.confirmEncodable(editor, QStringLiteral("Build anyway ?")))
        return false;
    // The text comes from the editor, so unsaved changes are built and the document's own file is
    // left alone.
    const QString path = AppDir::file(TempSource);
    QString error;
    if (TextFile::writeExact(path, editor->text()->crlfText() + QStringLiteral("\r\n"), error))
        return true;
    m_dialogs.message(Icon::Stop, Buttons::Ok, title,
                      TextFile::failureText(QStringLiteral("Could not write"), path, error));
    return false;
}

bool Build::startMake(const QStringList& arguments, const QString& title, bool window) {
    // The program is looked for beside the executable, while the working directory given below is
    // the data directory; the two differ in a system installation.
    const QString program = MakeCommand::program(AppDir::path());
    QString error;
    // make reads relative paths against its working directory: the
    // temporary source ov~tmp.bas lies in the application's data directory.
    if (m_make->start(program, arguments, window, AppDir::dataPath(), error)) {
        // The lock needs the process id, so it begins only after a successful start. A start that
        // fails leaves no lock to lift.
        m_lock->begin(m_make->processId(), m_job.kind == Job::Kind::Compile
                                               ? RunLock::CompilingText
                                               : RunLock::RunningText);
        return true;
    }
    // Without this the last report (or none) would read as the outcome.
    m_dialogs.message(Icon::Stop, Buttons::Ok, title,
                      TextFile::failureText(QStringLiteral("Could not start"), program, error));
    return false;
}

bool Build::busy() const {
    return m_make->isRunning();
}

void Build::makeEnded() {
    // The lock is lifted before the finishing steps, which may bring up the error window.
    m_lock->end();
    if (m_job.kind == Job::Kind::Run)
        finishRun();
    else if (m_job.kind == Job::Kind::Compile)
        finishCompile();
    // Cleared only after the finishing steps have used the caption and target, but before the
    // signal, so a listener that starts a new job does not have it wiped out.
    m_job = Job();
    emit finished();
}

// True means that closing may go on: nothing is running, or the user agreed to stop it. Any answer
// but Yes puts the lock back and leaves the job running.
bool Build::askEndRun() {
    if (!busy())
        return true;
    m_lock->suspend();
    const bool compiling = m_job.kind == Job::Kind::Compile;
    const auto answer = m_dialogs.message(
        Icon::Question, Buttons::YesNo, QStringLiteral("Program running"),
        compiling ? QStringLiteral("A program is being compiled.\r\nStop it and close Orvik Studio ?")
                  : QStringLiteral("A program is still running.\r\nEnd it and close Orvik Studio ?"));
    if (answer != DialogService::Answer::Yes) {
        m_lock->resume();
        return false;
    }
    // The job may end by itself while the question is open; endRun() asks busy() again and then
    // does nothing.
    endRun();
    return true;
}

void Build::endRun() {
    if (!busy())
        return;
    // Set before the process is told to end, so that the finishing step finds it however soon that
    // comes, and cleans up without showing a report.
    m_job.ending = true;
    m_make->end();
}

void Build::removeIfExists(const QString& name) {
    const QString path = AppDir::file(name);
    if (QFile::exists(path))
        QFile::remove(path);
}

// Gets the source ready and builds make's arguments, without starting anything. A project is saved
// to its file and leaves the caption empty; a document is written to the temporary source and
// gives its caption, under which an error is shown later.
bool Build::prepareRun(QStringList& arguments, QString& caption) {
    const QString appDir = AppDir::dataPath();
    caption.clear();
    if (m_data.state == 1) {
        if (m_data.file.isEmpty()) {
            m_dialogs.message(Icon::Exclamation, Buttons::Ok, cantRun, mustSave);
            return false;
        }
        // A project that could not be saved is not built from stale files.
        if (!m_project.saveProject(1, m_data.file))
            return false;
        arguments = MakeCommand::runProject(appDir, m_data.file, runWindowShown());
        return true;
    }
    Editor* editor = m_documents.anyDocumentOpen() ? m_documents.activeEditor() : nullptr;
    if (!editor)
        return false;
    caption = editor->caption();
    if (!writeTempSource(editor, cantRun))
        return false;
    arguments = MakeCommand::runDocument(appDir, caption, runWindowShown());
    return true;
}

void Build::runProgram() {
    if (busy())
        return;
    // Noted before the preparation, since it also decides below which leftover file is removed if
    // the start fails.
    const bool project = m_data.state == 1;
    QStringList arguments;
    QString caption;
    if (!prepareRun(arguments, caption))
        return;
    // The job is described only once the preparation has succeeded, so a refused save or write
    // leaves nothing to undo here.
    m_job = Job();
    m_job.kind = Job::Kind::Run;
    m_job.project = project;
    m_job.caption = caption;
    if (startMake(arguments, cantRun, runWindowShown()))
        return;
    // Not started: no report is read; a document's program stays.
    m_job = Job();
    removeIfExists(project ? TempProgram : TempSource);
}

// Leftovers depend on how the job went. A stopped run loses all its temporary files, and a
// project's run loses its program. A document's run loses its source, but its program goes only
// when no error was reported.
void Build::finishRun() {
    if (m_job.ending) {
        removeRunFiles();
        return;
    }
    if (m_job.project) {
        readErrorReport(QString(), true);
        removeIfExists(TempProgram);
        return;
    }
    // The report has to be read before the cleanup, because its result decides whether the program
    // is removed.
    const bool failed = readErrorReport(m_job.caption, false);
    removeIfExists(TempSource);
    if (!failed)
        removeIfExists(TempProgram);
}

// Does the same preparation as a plain run and then turns the arguments into those of a debug run.
// It neither sets m_job nor starts make; that is left to the caller.
bool Build::prepareDebugRun(QStringList& arguments, QString& caption) {
    if (!prepareRun(arguments, caption))
        return false;
    arguments = MakeCommand::debugged(arguments);
    return true;
}

void Build::removeRunFiles() {
    for (const QString& name : {TempSource, TempProgram, TempDebugInfo,
                                QStringLiteral("ov~tmp.elf")})
        removeIfExists(name);
}

// True means that an error was found and shown, not that reading succeeded; without a report
// nothing is shown.
bool Build::readErrorReport(const QString& fileName, bool project) {
    const ErrorReport report = ErrorReport::read(AppDir::file(Report), project);
    if (!report.found)
        return false;
    ShowErrors* w = errorWindow();
    w->setLineNumber(report.line);
    w->setMessage(report.message);
    // A project's report names the file with the error. A document is built from the temporary
    // source, so the caption given by the caller is shown in its place.
    w->setFileName(project ? report.file : fileName);
    FrameWindows::present(m_frame, w);
    return true;
}

void Build::showCompileWindow() {
    CompileWindow* w = compileWindow();
    // Hiding the window, by any of its ways out, frees the frame again.
    FrameWindows::hold(m_frame, w);
    FrameWindows::present(m_frame, w, w->name());
}

void Build::browseExe() {
    const QString name =
        m_dialogs.saveFileName(QString::fromLatin1(CompileWindow::ExeFilter), DialogService::SaveFlags);
    // An empty name means the dialog was cancelled; what stands in the box is then kept.
    if (!name.isEmpty())
        compileWindow()->name()->setText(name);
}

void Build::compileProgram() {
    if (busy() || !m_documents.anyDocumentOpen())
        return;
    const QString appDir = AppDir::dataPath();
    const QString target = compileWindow()->name()->text();
    // Unlike in runProgram(), the job is filled in before the preparation, so each way out below
    // that starts nothing must clear it again.
    m_job = Job();
    m_job.kind = Job::Kind::Compile;
    m_job.target = target;
    m_job.project = m_data.state == 1;
    if (m_job.project) {
        if (m_data.file.isEmpty()) {
            m_job = Job();
            m_dialogs.message(Icon::Exclamation, Buttons::Ok, cantCompile, mustSave);
            return;
        }
        // The order of the two tests matters: make is started only after the save succeeded, and a
        // failure of either clears the job.
        if (!m_project.saveProject(1, m_data.file) ||
            !startMake(MakeCommand::compileProject(appDir, m_data.file, target), cantCompile, false))
            m_job = Job();
        return;
    }
    Editor* editor = m_documents.activeEditor();
    if (!editor || !writeTempSource(editor, cantCompile)) {
        m_job = Job();
        return;
    }
    // Kept because another document may be active by the time the report is read.
    m_job.caption = editor->caption();
    if (!startMake(MakeCommand::compileDocument(appDir, target), cantCompile, false)) {
        m_job = Job();
        // No finishing step will run for a job that did not start, so the source just written is
        // removed here.
        removeIfExists(TempSource);
    }
}

// The compile window closes and compiled is emitted only when no error was reported and the job
// was not stopped. After an error it stays open with the target still in its box. A project has no
// temporary source to remove.
void Build::finishCompile() {
    if (m_job.ending) {
        removeIfExists(TempSource);
        return;
    }
    if (m_job.project) {
        // A project's compile error is shown like a run's, not passed over.
        if (readErrorReport(QString(), true))
            return;
    } else {
        const bool failed = readErrorReport(m_job.caption, false);
        removeIfExists(TempSource);
        if (failed)
            return;
    }
    compileWindow()->hide();
    emit compiled(m_job.target);
}

void Build::showProjectOptions() {
    ProjectOptions* w = optionsWindow();
    // The boxes show the project's options as they stand (a loaded project
    // brings its own), so that "Set" never puts back values from before.
    w->tempStringSize()->setText(m_data.tempStringSize);
    w->maxObjects()->setText(m_data.maxObjects);
    FrameWindows::hold(m_frame, w);
    FrameWindows::present(m_frame, w, w->tempStringSize());
}

int Build::lineOffset(const QString& text, int line) {
    // The caret goes to the start of the line (its column 1).
    if (line < 1)
        return -1;
    qsizetype at = 0;
    for (int current = 1; current < line; ++current) {
        at = text.indexOf(QStringLiteral("\r\n"), at);
        if (at < 0)
            return -1;
        at += 2;
    }
    return int(at);
}

void Build::gotoLine(int line, const QString& fileName, int projectState) {
    // The window of the file with the error is brought up (a project's may
    // have been hidden) and its caret moved. A project names its file in the
    // report; a single document is the one that was built, which need not
    // be the active one any more.
    Q_UNUSED(projectState);
    Editor* target = nullptr;
    // The caption must match the file name exactly, and the first slot that matches ends the
    // search. Without a match the active document is used, so the line is then looked up in that
    // one.
    for (int slot = 0; slot < Documents::SlotCount && !target; ++slot) {
        Editor* e = m_documents.editor(slot);
        if (e && m_documents.slotUsed(slot) && e->caption() == fileName) {
            m_documents.showDocument(slot);
            target = e;
        }
    }
    if (!target)
        target = m_documents.activeEditor();
    if (!target)
        return;
    CodeEdit* text = target->text();
    text->setFocus();
    // The offset is counted in the CR LF form of the text, the form setCrlfSelection() works in. A
    // line the text no longer has gives -1, and the caret stays where it was.
    const int offset = lineOffset(text->crlfText(), line);
    if (offset >= 0)
        text->setCrlfSelection(offset, 0);
}
