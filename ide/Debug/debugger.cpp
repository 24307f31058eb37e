/*
 * Drives a program under dosvm through gdb's remote protocol, as a state machine: Idle, Starting,
 * then Running and Stopped in turn, and Idle again. start() launches make; its error output tells
 * when to connect, attached() loads the debug information and resume() sets breakpoints and lets
 * the program go. Each stop reply passes through onStop(), which ends the session, goes on unseen
 * or leads to showStop(). Most of this happens in callbacks, so the flags for stopping, resyncing
 * and faults carry a decision from the request to its reply. Apart from destruction, each ending
 * goes through finish().
 */
#include "Debug/debugger.h"

#include "Build/appdir.h"
#include "Build/build.h"
#include "Build/makecommand.h"
#include "Build/processtree.h"
#include "Build/runlock.h"
#include "Debug/gdbclient.h"
#include "Debug/watchvalue.h"
#include "Debug/watchwindow.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Project/projectdata.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTextBlock>

#include <cstdio>
#include <memory>

namespace {
// Numbers as onStop() reads them from a reply, where they are hexadecimal: 0b is 11, SigSegv.
constexpr int SigInt = 2, SigIll = 4, SigTrap = 5, SigFpe = 8, SigSegv = 11;
// The port follows the colon directly; readMakeErrors() reads it from there.
const QByteArray waiting = "dosvm: waiting for gdb on 127.0.0.1:";

QString faultText(int signal) {
    switch (signal) {
    case SigFpe: return QStringLiteral("Processor fault: divide error");
    case SigIll: return QStringLiteral("Processor fault: invalid instruction");
    case SigSegv: return QStringLiteral("Processor fault: protection or page fault");
    default: return QStringLiteral("Processor fault (signal %1)").arg(signal);
    }
}
} // namespace

Debugger::Debugger(QMainWindow& frame, Documents& documents, Build& build, ProjectData& project)
    : QObject(&frame), m_frame(frame), m_documents(documents), m_build(build), m_data(project),
      m_watch(new WatchWindow(&frame)), m_client(new GdbClient(this)) {
    frame.addDockWidget(Qt::RightDockWidgetArea, m_watch);
    m_watch->hide();
    connect(m_watch, &WatchWindow::namesChanged, this, [this] {
        // Memory is read only while the program is held. A name added while it runs is picked up
        // by the refresh at the next stop.
        if (m_state == State::Stopped)
            refreshWatch();
    });
    connect(m_client, &GdbClient::connected, this, &Debugger::attached);
    connect(m_client, &GdbClient::stopped, this, &Debugger::onStop);
}

Debugger::~Debugger() {
    if (m_client->isConnected()) {
        m_client->kill();
        m_client->close();
    }
    // Destroying a QProcess kills its process, so a make still running is taken out of this
    // object's ownership first.
    releaseMake();
}

// The lists are used when lockFrame() next runs, so a change during a session counts from the
// following one.
void Debugger::setSessionFrame(const QList<QAction*>& kept, const QList<QWidget*>& disabled) {
    m_keptEntries = kept;
    m_lockedWidgets = disabled;
}

// --- the menu entries --------------------------------------------------------

void Debugger::toggleBreakpoint() {
    Editor* e = m_documents.activeEditor();
    if (!e)
        return;
    // The program takes the change through breakpointsChanged.
    e->text()->toggleBreakpoint(e->text()->textCursor().blockNumber() + 1);
}

void Debugger::breakpointsEdited() {
    if (m_state == State::Stopped) {
        // This takes out the stepping, cursor and rt_Error breakpoints as well; resume() works out
        // the full set again before the program goes on.
        syncBreakpoints(userBreakpoints());
    } else if (m_state == State::Running && !m_stopping && !m_resyncing) {
        // A running program is stopped a moment to take the new set.
        m_resyncing = true;
        // The SigInt stop that follows makes onStop() call resume() with the same mode, which
        // reads the breakpoints afresh. Further edits until then need no interrupt of their own.
        m_client->interrupt();
    }
}

void Debugger::startOrContinue() { go(Mode::Continue); }
void Debugger::stepInto() { go(Mode::StepInto); }
void Debugger::stepOver() { go(Mode::StepOver); }
void Debugger::stepOut() { go(Mode::StepOut); }
void Debugger::runToCursor() { go(Mode::ToCursor); }

// While the program starts or runs the command is ignored. From Idle the mode is kept until the
// program is attached.
void Debugger::go(Mode mode) {
    if (m_state == State::Idle)
        start(mode);
    else if (m_state == State::Stopped)
        resume(mode);
}

void Debugger::stop() {
    switch (m_state) {
    case State::Idle:
        return;
    case State::Starting:
        // Killed once attached (dosvm waits for the debugger without end).
        m_stopping = true;
        return;
    case State::Running:
        // The flag must be set before the interrupt: onStop() sees it at the next stop, whatever
        // caused that stop, and kills the program.
        m_stopping = true;
        m_client->interrupt();
        return;
    case State::Stopped:
        m_stopping = true;
        m_client->kill();
        ended(QStringLiteral("The program was stopped."));
        return;
    }
}

void Debugger::endSession() {
    if (m_state == State::Idle)
        return;
    m_stopping = true;
    if (m_make) {
        // Disconnected before its processes are ended; otherwise the finished signal could bring
        // makeFinished() in here and close the session twice.
        m_make->disconnect(this);
        ProcessTree::endAll(*m_make);
        m_make->deleteLater();
        m_make = nullptr;
    }
    ended(QStringLiteral("The program was stopped."));
}

// --- starting ----------------------------------------------------------------

void Debugger::start(Mode mode) {
    // When the preparation fails nothing has been changed yet, and the state stays Idle.
    QStringList arguments;
    if (!m_build.prepareDebugRun(arguments, m_caption))
        return;
    // Held for the whole session: it decides whether documents are matched by their own captions
    // or only the one in m_caption counts.
    m_project = m_data.state == 1;
    m_firstMode = mode;
    m_stopping = m_faulted = m_resyncing = false;
    // A new program has no breakpoints in it, whatever the last session had inserted.
    m_inserted.clear();
    m_errText.clear();
    m_endMessage.clear();
    m_stopMessage.clear();
    m_stopLine = 0;
    m_make = new QProcess(this);
    if (Build::runWindowShown()) {
        // The program is seen in its window; its copy of the output on the
        // standard output would only fill a log.
        m_make->setStandardOutputFile(QProcess::nullDevice());
        m_make->setStandardInputFile(QProcess::nullDevice());
    } else {
        m_make->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_make->setInputChannelMode(QProcess::ForwardedInputChannel);
    }
    connect(m_make, &QProcess::readyReadStandardError, this, &Debugger::readMakeErrors);
    connect(m_make, &QProcess::finished, this, &Debugger::makeFinished);
    connect(m_make, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // QProcess emits no finished signal when the program cannot be started, so the ending is
        // called by hand.
        if (e == QProcess::FailedToStart)
            makeFinished();
    });
    setState(State::Starting);
    m_watch->setState(QStringLiteral("Building the program..."));
    m_watch->show();
    // make reads relative paths (the temporary source) against its working directory.
    m_make->setWorkingDirectory(AppDir::dataPath());
    m_make->start(MakeCommand::program(AppDir::path()), arguments);
    lockFrame();
}

void Debugger::lockFrame() {
    // As during a run, but the Debug menu and the Watch window stay usable
    // and the documents can be read (and their breakpoints set), not edited.
    RunLock::Session session;
    session.kept = m_keptEntries;
    session.keptWindows = {m_watch};
    session.disabled = m_lockedWidgets;
    for (int slot = 0; slot < Documents::SlotCount; ++slot)
        if (Editor* e = m_documents.editor(slot); e && m_documents.slotUsed(slot))
            session.readOnly << e->text();
    // Needs make to be started already: its process id is the driver the lock gets.
    m_build.lock().beginSession(m_make->processId(), session);
}

void Debugger::readMakeErrors() {
    m_errText += m_make->readAllStandardError();
    // Output arrives in pieces, so only whole lines are taken. After "ab\ncd" the line "ab" is
    // handled and "cd" waits in m_errText for its newline.
    for (qsizetype end; (end = m_errText.indexOf('\n')) >= 0;) {
        const QByteArray line = m_errText.left(end);
        m_errText.remove(0, end + 1);
        const qsizetype at = line.indexOf(waiting);
        if (at >= 0 && m_state == State::Starting && !m_client->isConnected()) {
            m_client->connectTo(quint16(line.mid(at + waiting.size()).trimmed().toUInt()));
            continue;
        }
        std::fprintf(stderr, "%s\n", line.constData());   // the program's and dosvm's own
    }
}

// A stop asked for while starting is carried out here, before anything is loaded. Otherwise the
// debug information is read and the first resume waits for the answer to "?", whose content is not
// used.
void Debugger::attached() {
    if (m_stopping) {
        m_client->kill();
        ended(QStringLiteral("The program was stopped."));
        return;
    }
    const QString exe = AppDir::file(Build::TempProgram);
    QString error;
    m_info = DebugInfo();
    if (!m_info.load(AppDir::file(Build::TempDebugInfo), exe, error)) {
        m_client->kill();
        ended(error);
        return;
    }
    // The program stands before its first instruction.
    m_client->request("?", [this](const QByteArray&) { resume(m_firstMode); });
}

void Debugger::makeFinished() {
    if (!m_make)
        return;
    // Must be worked out before the client is closed below, since closing would make a program
    // that did run look as if it never had.
    const bool neverRan = m_state == State::Starting && !m_client->isConnected();
    releaseMake();
    m_client->close();
    if (neverRan && m_build.readErrorReport(m_caption, m_project))
        m_endMessage = QStringLiteral("The program could not be built.");
    else if (m_endMessage.isEmpty())
        m_endMessage = QStringLiteral("The program ended.");
    finish();
}

void Debugger::releaseMake() {
    // A program shown in a held window keeps the driver until the window
    // closes; it goes on alone and is deleted when it ends.
    if (!m_make)
        return;
    QProcess* make = m_make;
    m_make = nullptr;
    make->disconnect(this);
    if (make->state() == QProcess::NotRunning) {
        make->deleteLater();
        return;
    }
    // Without a parent it outlives this object, and the connection has make itself as receiver, so
    // the deletion still works after the Debugger is gone.
    make->setParent(nullptr);
    connect(make, &QProcess::finished, make, &QObject::deleteLater);
}

void Debugger::finish() {
    // The lock goes first, because a disabled window could not take the focus given below.
    m_build.lock().end();
    clearExecutionLine();
    m_build.removeRunFiles();
    m_watch->setState(m_endMessage);
    setState(State::Idle);
    // The keyboard is the document's again (the program's window may have
    // had it), unless another window of ours took it (the error window of
    // a build error, a message).
    if (Editor* e = m_documents.activeEditor()) {
        QWidget* active = QApplication::activeWindow();
        if (!QApplication::activeModalWidget() && (!active || active == m_frame.window())) {
            m_frame.activateWindow();
            e->text()->setFocus(Qt::OtherFocusReason);
        }
    }
    // Emitted last, when the state is Idle and m_make is released, so a receiver finds the session
    // fully closed.
    emit finished();
}

// --- running -----------------------------------------------------------------

QList<CodeEdit*> Debugger::debuggedDocuments() const {
    QList<CodeEdit*> out;
    for (int slot = 0; slot < Documents::SlotCount; ++slot) {
        Editor* e = m_documents.editor(slot);
        if (!e || !m_documents.slotUsed(slot))
            continue;
        // In a project each used slot counts as long as the project is still open; otherwise only
        // the document the session was started from.
        if (m_project ? m_data.state == 1 : e->caption() == m_caption)
            out << e->text();
    }
    return out;
}

CodeEdit* Debugger::documentOf(const QString& file, bool show) const {
    for (int slot = 0; slot < Documents::SlotCount; ++slot) {
        Editor* e = m_documents.editor(slot);
        if (!e || !m_documents.slotUsed(slot))
            continue;
        // Outside a project the file is not compared: the program was built from a temporary
        // source, whose name is not the document's caption.
        const bool match = m_project ? e->caption().compare(file, Qt::CaseInsensitive) == 0
                                     : e->caption() == m_caption;
        if (!match)
            continue;
        if (show)
            m_documents.showDocument(slot);
        return e->text();
    }
    return nullptr;
}

QSet<uint32_t> Debugger::userBreakpoints() const {
    QSet<uint32_t> out;
    if (m_info.lines().isEmpty())
        return out;
    // Without a project the debug information knows the document under the file name of its first
    // line, so lines are looked up by that.
    const QString single = m_info.lines().first().file;
    for (int slot = 0; slot < Documents::SlotCount; ++slot) {
        Editor* e = m_documents.editor(slot);
        if (!e || !m_documents.slotUsed(slot))
            continue;
        if (!m_project && e->caption() != m_caption)
            continue;
        const QString file = m_project ? e->caption() : single;
        // A line without code has address 0 and is left out; lines sharing an address give one
        // entry.
        for (int line : e->text()->breakpointLines())
            if (const uint32_t a = m_info.addressFor(file, line))
                out.insert(a);
    }
    return out;
}

// Gives 0 when there is no document, no debug information or no code at the cursor's line.
uint32_t Debugger::cursorAddress() const {
    Editor* e = m_documents.activeEditor();
    if (!e || m_info.lines().isEmpty())
        return 0;
    const QString file = m_project ? e->caption() : m_info.lines().first().file;
    return m_info.addressFor(file, e->text()->textCursor().blockNumber() + 1);
}

// Sends only the difference, and is called while the program is held. With 100 and 200 (hex)
// inserted and 200 and 300 wanted, it sends "z0,100,1" and "Z0,300,1" and leaves 200 alone.
void Debugger::syncBreakpoints(const QSet<uint32_t>& wanted) {
    for (uint32_t a : m_inserted)
        if (!wanted.contains(a))
            m_client->request("z0," + QByteArray::number(a, 16) + ",1");
    for (uint32_t a : wanted)
        if (!m_inserted.contains(a))
            m_client->request("Z0," + QByteArray::number(a, 16) + ",1");
    m_inserted = wanted;
}

void Debugger::resume(Mode mode) {
    if (m_faulted) {
        // A fault cannot be gone on from: the program ends by it.
        mode = Mode::Continue;
    }
    // Remembered for onTrap(), which judges each stop by it, and for going on after a resync.
    m_mode = mode;
    // This runs at each resume; without the unique connection one edit would call
    // breakpointsEdited() several times.
    for (CodeEdit* text : debuggedDocuments())
        connect(text, &CodeEdit::breakpointsChanged, this, &Debugger::breakpointsEdited,
                Qt::UniqueConnection);
    // The entry of rt_Error is always wanted, so that a run-time error is caught there before the
    // program handles it.
    QSet<uint32_t> wanted = userBreakpoints();
    if (const uint32_t e = m_info.symbol(QStringLiteral("rt_Error")))
        wanted.insert(e);
    // A step is not made by single instructions: every line of the program gets a breakpoint, and
    // onTrap() passes over those the mode does not stop at.
    if (mode == Mode::StepInto || mode == Mode::StepOver || mode == Mode::StepOut)
        for (uint32_t a : m_info.lineAddresses())
            wanted.insert(a);
    // The assignment is meant: with 0 (no code at the cursor) nothing is added and the program
    // runs as with Continue.
    if (mode == Mode::ToCursor && (m_cursorTarget = cursorAddress()))
        wanted.insert(m_cursorTarget);
    syncBreakpoints(wanted);
    clearExecutionLine();
    m_watch->setState(QStringLiteral("Running..."));
    setState(State::Running);
    m_client->resume("c");
    m_build.lock().giveKeyboard();   // the program's window, when it has one
}

void Debugger::onStop(const QByteArray& reply) {
    const char kind = reply.isEmpty() ? '?' : reply[0];
    // Two hexadecimal digits follow the letter: "T05" gives 5 and "X0f" gives 15.
    const int code = reply.mid(1, 2).toInt(nullptr, 16);
    if (kind == 'W')
        return ended(QStringLiteral("The program ended with exit code %1.").arg(code));
    if (kind == 'X')
        return ended(m_stopping ? QStringLiteral("The program was stopped.")
                                : QStringLiteral("The program ended by signal %1.").arg(code));
    // Tested after the two endings above, since a program that has already ended needs no kill.
    if (m_stopping) {
        m_client->kill();
        ended(QStringLiteral("The program was stopped."));
        return;
    }
    m_client->readRegisters([this, code](bool ok, const QList<uint32_t>& regs) {
        if (!ok)
            return showStop(nullptr, QStringLiteral("The registers cannot be read."));
        // This stop was only made to change breakpoints, so nothing is shown and the step or run
        // goes on in its mode.
        if (code == SigInt && m_resyncing) {
            m_resyncing = false;
            return resume(m_mode);
        }
        if (code == SigTrap || code == SigInt)
            return onTrap(regs);
        // From now on resume() turns any step into Continue.
        m_faulted = true;
        const uint32_t eip = regs[GdbClient::Eip];
        const QString message = faultText(code);
        if (const DebugInfo::Line* line = m_info.lineAt(eip))
            return showStop(line, message);
        // The fault lies outside the program's lines, so the line that called there is looked for
        // on the stack.
        findLineOnStack(regs[GdbClient::Esp],
                        [this, message](const DebugInfo::Line* l) { showStop(l, message); });
    });
}

void Debugger::onTrap(const QList<uint32_t>& regs) {
    const uint32_t eip = regs[GdbClient::Eip];
    const uint32_t esp = regs[GdbClient::Esp];
    // The second test keeps a missing symbol, which has address 0, from matching.
    if (eip == m_info.symbol(QStringLiteral("rt_Error")) && eip)
        return onRunTimeError(regs);
    // The stack grows downwards, so a smaller ESP than at the last stop means a called procedure.
    // With m_fromEsp at 1000 (hex), StepOver passes lines at ff0 and stops at 1000; StepOut passes
    // 1000 too and stops at 1010. A breakpoint of the user stops in either case.
    const bool user = userBreakpoints().contains(eip);
    const bool deeper = esp < m_fromEsp;
    const bool goOn = !user && ((m_mode == Mode::StepOver && deeper) ||
                                (m_mode == Mode::StepOut && esp <= m_fromEsp));
    if (goOn && m_info.isLineAddress(eip)) {
        m_client->resume("c");
        return;
    }
    // Changed only when a stop is shown: the lines passed over are still measured against the
    // place where the step began.
    m_fromEsp = esp;
    showStop(m_info.lineAt(eip), QString());
}

void Debugger::onRunTimeError(const QList<uint32_t>& regs) {
    // rt_Error's message is the zero-ended text at ESI, its detail at EDI.
    const uint32_t esp = regs[GdbClient::Esp];
    const uint32_t detail = regs[GdbClient::Edi];
    m_client->readMemory(regs[GdbClient::Esi], 120, [this, esp, detail](bool, const QByteArray& m) {
        // Shared, because the second read may answer after this callback has returned.
        auto text = std::make_shared<QString>(QStringLiteral("Run-time error: ") +
                                              QString::fromLatin1(m.left(m.indexOf('\0'))));
        auto place = [this, esp, text] {
            findLineOnStack(esp, [this, text](const DebugInfo::Line* l) { showStop(l, *text); });
        };
        // A detail of 0 means there is none. When one is there but cannot be read, the message is
        // shown without it.
        if (!detail)
            return place();
        m_client->readMemory(detail, 120, [text, place](bool ok, const QByteArray& d) {
            if (ok)
                *text += QLatin1Char(' ') + QString::fromLatin1(d.left(d.indexOf('\0')));
            place();
        });
    });
}

void Debugger::findLineOnStack(uint32_t esp, std::function<void(const DebugInfo::Line*)> done) {
    // The nearest return address into the program's own code names the line.
    m_client->readMemory(esp, 256, [this, done](bool ok, const QByteArray& stack) {
        // Goes through up to 64 words from ESP upwards, so the innermost call is met first. The
        // bytes are turned into hexadecimal text because hexWord() takes that form. done is called
        // once, with null when the read fails or nothing matches.
        if (ok)
            for (qsizetype i = 0; i + 4 <= stack.size(); i += 4)
                if (const DebugInfo::Line* l = m_info.lineAt(GdbClient::hexWord(stack.mid(i, 4).toHex(), 0)))
                    return done(l);
        done(nullptr);
    });
}

void Debugger::showStop(const DebugInfo::Line* line, const QString& message) {
    m_stopFile = line ? line->file : QString();
    m_stopLine = line ? line->line : 0;
    m_stopMessage = message;
    QString where = line ? QStringLiteral("Stopped at line %1").arg(line->line)
                         : QStringLiteral("Stopped outside the program's lines");
    // Only a project names the file; a single document's would be that of the temporary source.
    if (line && m_project)
        where += QStringLiteral(" of ") + QFileInfo(line->file).fileName();
    if (!message.isEmpty())
        where += QStringLiteral(": ") + message;
    m_watch->setState(where);
    // The program's window may lie over the frame: the stop is shown in front.
    m_frame.raise();
    m_frame.activateWindow();
    // The document is remembered so that clearExecutionLine() takes the mark off the right one,
    // even when another has become active.
    if (line)
        if (CodeEdit* text = documentOf(line->file, true)) {
            m_shownIn = text;
            text->setExecutionLine(line->line);
        }
    // Set before the refresh, so that whoever receives stopped() finds the state already Stopped.
    setState(State::Stopped);
    refreshWatch();
}

void Debugger::refreshWatch() {
    QStringList shown;
    // Constants are left out here but can still be shown when added by hand; a name already listed
    // is not shown twice.
    for (const QString& n : m_info.names())
        if (m_info.name(n)->kind != QLatin1String("constant"))
            shown << n;
    for (const QString& n : m_watch->added())
        if (!shown.contains(n))
            shown << n;
    auto rows = std::make_shared<QList<QPair<QString, QString>>>();
    // Each name gets its row before any value is read, so a value finds its place by index in
    // whatever order the answers come.
    for (const QString& n : shown)
        rows->append({n, QString()});
    // With no reads there would be no last answer to emit stopped(), so it is emitted here.
    if (shown.isEmpty()) {
        m_watch->setRows({});
        emit stopped();
        return;
    }
    // Counts the answers still to come: with 3 names the third brings it to 0, and the table is
    // filled in one go.
    auto left = std::make_shared<int>(int(shown.size()));
    for (int i = 0; i < shown.size(); ++i)
        WatchValue::read(*m_client, m_info, shown[i], [this, rows, left, i](const QString& v) {
            (*rows)[i].second = v;
            if (--*left == 0) {
                m_watch->setRows(*rows);
                emit stopped();
            }
        });
}

// The message is stored before finish() shows it, and releaseMake() disconnects make, so its own
// ending cannot call finish() again.
void Debugger::ended(const QString& message) {
    m_endMessage = message;
    m_client->close();
    releaseMake();
    finish();
}

void Debugger::clearExecutionLine() {
    // Lines count from 1, so 0 takes the mark away.
    if (m_shownIn)
        m_shownIn->setExecutionLine(0);
    m_shownIn = nullptr;
}

void Debugger::setState(State s) {
    // Changed before the signal, so that receivers read the new state.
    m_state = s;
    emit stateChanged();
}
