/*
 * Checks the text of one document in the background and shows the first error as marks, a status
 * message and a tooltip. Each change of the contents calls schedule, which makes earlier checks
 * stale and restarts the timer; checkNow then writes the text to a temporary file and starts the
 * compiler on it. finished accepts the answer only if the generation still matches, merges it with
 * the previous outline and tells the listeners. Until then the last accepted outline stays in use.
 */
#include "Assist/livecheck.h"

#include "Documents/textfile.h"
#include "Editor/codeedit.h"

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolTip>

namespace {
// One name for all checks: each check overwrites the file of the one before.
const char* const checkFile = "check.bas";

// A check whose answer is no longer wanted: stopped, and deleted once it has ended.
void discard(QProcess* p, QObject* owner) {
    // The owner is cut off first, so its finished handler does not run for this process. A process
    // that is not running will send no finished signal and is deleted directly; for a running one
    // the deletion is connected before the kill.
    p->disconnect(owner);
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        return;
    }
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->kill();
}
} // namespace

LiveCheck::LiveCheck(CodeEdit* edit) : QObject(edit), m_edit(edit) {
    setObjectName(QStringLiteral("LiveCheck"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(Delay);
    connect(&m_timer, &QTimer::timeout, this, &LiveCheck::checkNow);
    connect(edit->document(), &QTextDocument::contentsChanged, this, &LiveCheck::schedule);
    edit->viewport()->installEventFilter(this);
    // The status bar tells the error of the document being worked on.
    connect(edit, &CodeEdit::focusReceived, this, &LiveCheck::showStatus);
    // Starts the first check without waiting for an edit.
    schedule();
}

LiveCheck::~LiveCheck() {
    if (m_process) {
        // Cut off first, or the end of the process would call finished on an object being
        // destroyed. The wait lets it end before it is deleted.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        delete m_process;
    }
}

LiveCheck* LiveCheck::of(CodeEdit* edit) {
    return edit ? edit->findChild<LiveCheck*>(QStringLiteral("LiveCheck"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QString LiveCheck::errorText() const {
    if (m_outline.errorLine == 0)
        return {};
    return QStringLiteral("Error %1: %2").arg(m_outline.errorNumber).arg(m_outline.errorMessage);
}

void LiveCheck::schedule() {
    // The number marks the state of the text; a check that carries an older one is ignored in
    // finished.
    ++m_generation;
    if (m_process) {
        // The text it checks is gone: its answer would only mislead.
        discard(m_process, this);
        m_process.clear();
    }
    // start() begins the interval again, so during steady typing the check waits until Delay has
    // passed without a change.
    m_timer.start();
}

void LiveCheck::checkNow() {
    // The check may also be called directly; a timer still running would then start a second one.
    m_timer.stop();
    if (m_edit->isAssembly() || !QFileInfo(CompilerQuery::program()).isExecutable())
        return;
    // The directory is made at the first check and kept for later ones. When it cannot be made the
    // pointer is reset, so the next check tries again.
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            m_dir.reset();
            return;
        }
    }
    const QString file = m_dir->filePath(QString::fromLatin1(checkFile));
    QString error;
    if (!TextFile::writeExact(file, m_edit->crlfText(), error))
        return;
    if (m_process)
        discard(m_process, this);
    auto* p = new QProcess(this);
    m_process = p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_dir->path());
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(m_dir->path());
    // Both are taken now and captured by value, as the text may have changed by the time the
    // process ends.
    const int generation = m_generation, lines = m_edit->document()->blockCount();
    connect(p, &QProcess::finished, this, [this, p, generation, lines] { finished(p, generation, lines); });
    // A process that fails to start sends no finished signal, so it has to be deleted here.
    connect(p, &QProcess::errorOccurred, this, [p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            p->deleteLater();
    });
    p->start(CompilerQuery::program(), {QStringLiteral("-outline"), file});
}

void LiveCheck::finished(QProcess* process, int generation, int lines) {
    process->deleteLater();
    // Cleared only if it is still the current process; a newer one must stay known.
    if (process == m_process)
        m_process.clear();
    if (generation != m_generation || process->exitStatus() != QProcess::NormalExit)
        return;
    Outline fresh = Outline::parse(QString::fromLatin1(process->readAllStandardOutput()));
    // The growth in lines is the shift: a text of 40 lines at the last answer and 43 now gives 3.
    // This has to come before m_outline and m_outlineLines are overwritten.
    if (m_answered >= 0)
        fresh.keepAfterError(m_outline, lines - m_outlineLines);
    m_outline = fresh;
    m_outlineLines = lines;
    m_answered = generation;
    showMark();
    showStatus();
    emit outlineChanged();
}

// Two selections are needed: the full-width background works with a cursor that selects nothing,
// while the wave is drawn only under selected text. Without an error the list stays empty, and
// setting it takes old marks away.
void LiveCheck::showMark() {
    QList<QTextEdit::ExtraSelection> marks;
    const QTextBlock block = m_edit->document()->findBlockByNumber(m_outline.errorLine - 1);
    if (m_outline.errorLine > 0 && block.isValid()) {
        QTextEdit::ExtraSelection line;
        line.format.setBackground(QColor(255, 215, 215));
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.cursor = QTextCursor(block);
        marks.append(line);
        QTextEdit::ExtraSelection wave;
        wave.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        wave.format.setUnderlineColor(Qt::red);
        wave.cursor = QTextCursor(block);
        wave.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        marks.append(wave);
    }
    m_edit->setMarks(marks);
}

void LiveCheck::showStatus() {
    // The window is a main window only once the text sits in one; before that there is no status
    // bar to write to.
    auto* frame = qobject_cast<QMainWindow*>(m_edit->window());
    if (!frame)
        return;
    const QString text = errorText();
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != m_edit && qobject_cast<CodeEdit*>(focus))
        return;  // another document is being worked on
    // The bar remembers which message was an error of a check, so that a
    // clean check takes only such a message away.
    QStatusBar* bar = frame->statusBar();
    const char* const shown = "checkMessage";
    if (!text.isEmpty()) {
        const QString message = QStringLiteral("Line %1: %2").arg(m_outline.errorLine).arg(text);
        bar->showMessage(message);
        bar->setProperty(shown, message);
    } else if (!bar->currentMessage().isEmpty() && bar->currentMessage() == bar->property(shown).toString()) {
        bar->clearMessage();
    }
}

bool LiveCheck::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == m_edit->viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The position of the help event is in viewport coordinates, as cursorForPosition expects;
        // this is why the filter sits on the viewport.
        const int line = m_edit->cursorForPosition(help->pos()).blockNumber() + 1;
        if (m_outline.errorLine > 0 && line == m_outline.errorLine)
            QToolTip::showText(help->globalPos(), errorText(), m_edit->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
