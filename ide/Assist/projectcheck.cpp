/*
 * Compiles the joined text of a project's open source documents in the background and hands each
 * LiveCheck its share of the answer. checkNow() notes the state of the documents, writes the
 * joined text and starts the process; finished() parses the output and splits it by file.
 * m_generation ties an answer to the check it came from: cancel() raises it, and an answer with an
 * older number is dropped.
 */
#include "Assist/projectcheck.h"

#include "Assist/livecheck.h"
#include "Documents/documents.h"
#include "Documents/textfile.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Project/filenames.h"
#include "Project/projectdata.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
const char* const checkFile = "project.bas";

// The status bar's text for member file of an outline whose error stands
// in errorFile (-1: in no file); empty without an error.
QString statusFor(const Outline& whole, const JoinedSource& source, int file, int errorFile) {
    // An error line of 0 stands for an outline without an error.
    if (whole.errorLine == 0)
        return {};
    const QString error = QStringLiteral("Error %1: %2").arg(whole.errorNumber).arg(whole.errorMessage);
    int f = 0, line = 0;
    if (errorFile < 0 || !source.origin(whole.errorLine, f, line))
        return error;
    if (f == file)
        return QStringLiteral("Line %1: %2").arg(line).arg(error);
    return QStringLiteral("%1, line %2: %3").arg(FileNames::shortFileName(source.files[f])).arg(line).arg(error);
}

// From which line of member file an older outline is kept (-1: none): the
// main pass knew the files before the error's, and nothing after it.
int keptFrom(const Outline& whole, const JoinedSource& source, int file, int errorFile) {
    if (whole.errorLine == 0 || (errorFile >= 0 && file < errorFile))
        return -1;
    int f = 0, line = 0;
    if (file == errorFile && source.origin(whole.errorLine, f, line))
        return line;
    return 0;
}
} // namespace

ProjectCheck::ProjectCheck(Documents& documents) : QObject(&documents), m_documents(documents) {
    setObjectName(QStringLiteral("ProjectCheck"));
}

// The signals are cut first, so that the end of the killed process does not call finished() on an
// object being destroyed. The wait, at most a second, comes before the temporary directory goes
// with the members.
ProjectCheck::~ProjectCheck() {
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        delete m_process;
    }
}

// Creates the object at the first call; the document table is its parent and deletes it.
ProjectCheck& ProjectCheck::of(Documents& documents) {
    auto* check = documents.findChild<ProjectCheck*>(QStringLiteral("ProjectCheck"),
                                                     Qt::FindDirectChildrenOnly);
    return check ? *check : *new ProjectCheck(documents);
}

QList<Editor*> ProjectCheck::editors() const {
    QList<Editor*> found;
    const ProjectData& project = m_documents.project();
    // No members without an open project or while one is still loading, when its slots may not all
    // be filled.
    if (project.state != 1 || project.loading)
        return found;
    for (int slot : project.basSlots)
        if (Editor* e = m_documents.editor(slot); e && m_documents.slotUsed(slot) && !e->text()->isAssembly())
            found << e;
    return found;
}

QList<CodeEdit*> ProjectCheck::members() const {
    QList<CodeEdit*> texts;
    for (Editor* e : editors())
        texts << e->text();
    return texts;
}

bool ProjectCheck::covers(const CodeEdit* edit) const {
    // The cast only matches the list's element type; the edit is not changed.
    return members().contains(const_cast<CodeEdit*>(edit));
}

JoinedSource ProjectCheck::joined() const {
    QList<SourcePart> parts;
    for (Editor* e : editors())
        parts.append({e->caption(), e->text()->crlfText()});
    return JoinedSource::join(parts);
}

void ProjectCheck::cancel() {
    // Raised even when no process is running, so that an answer already on its way no longer
    // matches.
    ++m_generation;
    if (m_process) {
        CompilerQuery::discard(m_process, this);
        m_process.clear();
    }
}

void ProjectCheck::checkNow() {
    cancel();
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>();
        // A directory that could not be made is dropped again, so the next check tries anew
        // instead of writing into an invalid path.
        if (!m_dir->isValid()) {
            m_dir.reset();
            return;
        }
    }
    QList<Member> now;
    for (CodeEdit* t : members()) {
        const LiveCheck* live = LiveCheck::of(t);
        // The generation and line count are noted in the same call that takes the text, with no
        // event handled in between, so both describe the text that is compiled.
        if (live)
            now.append({t, live->generation(), t->document()->blockCount()});
    }
    if (now.isEmpty())
        return;
    const JoinedSource source = joined();
    const QString file = m_dir->filePath(QString::fromLatin1(checkFile));
    QString error;
    if (!TextFile::writeExact(file, source.text, error))
        return;
    auto* p = new QProcess(this);
    m_process = p;
    const int generation = m_generation;
    // The lambda holds copies of the process, the number, the members and the joined source: by
    // the time the answer comes, m_process and m_generation may belong to a newer check.
    connect(p, &QProcess::finished, this,
            [this, p, generation, now, source] { finished(p, generation, now, source); });
    // The project's Max Objects, as the build driver gives it to the compiler.
    QStringList options;
    const QString max = m_documents.project().maxObjects;
    bool number = false;
    // "500" adds -max 500; an empty text, "abc", "0" and "40000" add nothing. The number is
    // written out afresh, so "0500" is passed on as 500.
    if (max.toInt(&number) >= 1 && number && max.toInt() <= 32767)
        options << QStringLiteral("-max") << QString::number(max.toInt());
    CompilerQuery::startOutline(p, file, m_dir->path(), options);
}

void ProjectCheck::finished(QProcess* process, int generation, const QList<Member>& members,
                            const JoinedSource& source) {
    // This runs from the process's own signal, so the deletion is left to the event loop. It comes
    // before the early return, so outdated processes are freed too.
    process->deleteLater();
    // A newer check may have put its own process here, which must stay.
    if (process == m_process)
        m_process.clear();
    // Only the way the process ended counts here: a crash is dropped, while an exit code other
    // than 0 still has its output parsed.
    if (generation != m_generation || process->exitStatus() != QProcess::NormalExit)
        return;
    const Outline whole = Outline::parse(QString::fromLatin1(process->readAllStandardOutput()));
    const int errorFile = source.errorFile(whole);
    Editor* active = m_documents.activeEditor();
    LiveCheck* shown = nullptr;
    for (int i = 0; i < members.size(); ++i) {
        LiveCheck* live = LiveCheck::of(members[i].edit);
        if (!live)
            continue;
        live->takeAnswer(source.outlineOf(whole, i), keptFrom(whole, source, i, errorFile),
                         members[i].generation, members[i].lines,
                         statusFor(whole, source, i, errorFile));
        if (active && active->text() == members[i].edit)
            shown = live;
    }
    // The status bar tells the project's error to the document being worked on.
    if (shown)
        shown->showStatus();
}
