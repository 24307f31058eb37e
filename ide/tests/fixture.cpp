/*
 * Drives a real main frame for the tests, with a scratch directory for their files and a dialog
 * service that collects problems. start() must come before the other frame helpers, and finish()
 * ends the frame and hands back the problems. Actions go through the frame's own menu entries and
 * buttons and wait for any build they begin. Separate helpers check that the kit is there and
 * capture standard output.
 */
#include "fixture.h"

#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/mainframe.h"
#include "Main/projecttree.h"
#include "Build/build.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

void Fixture::start() {
    dialogs.reset();
    dir = std::make_unique<QTemporaryDir>();
    frame = std::make_unique<MainFrame>(dialogs);
    frame->show();
    frame->activateWindow();
    (void)QTest::qWaitForWindowActive(frame.get());
}

QStringList Fixture::finish() {
    // Taken before the frame ends, so anything reported while it is destroyed is not in the list.
    // The frame goes before the directory that holds the test's files.
    QStringList problems = dialogs.problems();
    frame.reset();
    dir.reset();
    return problems;
}

QAction* Fixture::entry(const QString& name) const {
    return frame->commands().entry(name);
}

QAction* Fixture::button(const QString& key) const {
    return frame->commands().button(key);
}

// True means the entry was triggered, not that a build succeeded or ended: the result of
// waitForBuild() is dropped. An absent or disabled entry gives false and nothing runs.
bool Fixture::trigger(const QString& name) {
    QAction* a = entry(name);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    waitForBuild();
    return true;
}

bool Fixture::press(const QString& key) {
    QAction* a = button(key);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    waitForBuild();
    return true;
}

bool Fixture::waitForBuild() {
    // The driver runs while the environment goes on; a test reads the
    // outcome once it has ended. The bound only keeps a hung run from
    // hanging the test.
    QDeadlineTimer deadline(std::chrono::minutes(5));
    // qWait() keeps the event loop running, so the frame can handle the end of the driver
    // meanwhile.
    while (frame && frame->build().busy() && !deadline.hasExpired())
        QTest::qWait(10);
    return !frame || !frame->build().busy();
}

Editor* Fixture::active() const {
    return frame->documents().activeEditor();
}

CodeEdit* Fixture::activeText() const {
    Editor* e = active();
    return e ? e->text() : nullptr;
}

QString Fixture::caption() const {
    return frame->windowTitle();
}

int Fixture::openCount() const {
    int n = 0;
    for (int slot = 0; slot < Documents::SlotCount; ++slot)
        n += frame->documents().slotUsed(slot) ? 1 : 0;
    return n;
}

// Searches in slot order, so the first of several equal captions wins; an editor in a slot not
// marked as used is passed over.
Editor* Fixture::editorCaptioned(const QString& caption) const {
    for (int slot = 0; slot < Documents::SlotCount; ++slot) {
        Editor* e = frame->documents().editor(slot);
        if (e && frame->documents().slotUsed(slot) && e->caption() == caption)
            return e;
    }
    return nullptr;
}

QString Fixture::path(const QString& name) const {
    return dir->filePath(name);
}

QString Fixture::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString p = path(name);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file %s", qPrintable(p));
    return p;
}

QByteArray Fixture::readBytes(const QString& p) {
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void Fixture::typeText(const QString& text) {
    CodeEdit* t = activeText();
    if (!t)
        return;
    t->setFocus();
    // The text is appended wherever the caret was before.
    t->moveCursor(QTextCursor::End);
    QTest::keyClicks(t, text);
}

QTreeWidgetItem* Fixture::node(const QString& key) const {
    return frame->tree()->node(key);
}

void Fixture::clickNode(const QString& key) {
    ProjectTree* tree = frame->tree();
    QTreeWidgetItem* item = tree->node(key);
    if (!item)
        return;
    // visualItemRect() is relative to the viewport, so an item scrolled out of view would put the
    // click outside it.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void Fixture::doubleClickNode(const QString& key) {
    ProjectTree* tree = frame->tree();
    QTreeWidgetItem* item = tree->node(key);
    if (!item)
        return;
    tree->scrollToItem(item);
    // Worked out once, so both clicks land on the same point even if the first one moves the tree.
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// Names are appended to missing with a blank before each, so without dosvm it becomes " dosvm".
// The result tests the whole string, so the caller must pass it in empty.
bool kitComplete(const QString& bin, QString& missing) {
    for (const char* tool : {"stubit", "dosvm"})
        if (!QFileInfo(bin + "/" + tool).isExecutable())
            missing += QStringLiteral(" %1").arg(tool);
    QFile code(bin + "/include/code.inc");
    if (!code.open(QIODevice::ReadOnly) || !code.readAll().contains("_start"))
        missing += QStringLiteral(" the run-time library");
    return missing.isEmpty();
}

CapturedOutput::CapturedOutput(const QString& path) : m_path(path) {
    // Text still buffered belongs to the old output and must leave before descriptor 1 changes.
    std::fflush(stdout);
    m_saved = dup(1);
    const int fd = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Redirects the descriptor itself, so output of child processes that inherit it is captured
    // too. The file stays open through descriptor 1 after fd is closed.
    dup2(fd, 1);
    close(fd);
}

QStringList CapturedOutput::lines() {
    // Flushes the last buffered text into the file before it is read.
    restore();
    QFile f(m_path);
    f.open(QIODevice::ReadOnly);
    QStringList result;
    for (QByteArray line : f.readAll().split('\n')) {
        line.replace("\r", "");
        // Drops Qt's message lines and their locations, so what remains is the output under test;
        // empty lines go as well.
        if (!line.isEmpty() && !line.startsWith("QWARN") && !line.startsWith("QDEBUG") &&
            !line.startsWith("QINFO") && !line.startsWith("   Loc:"))
            result << QString::fromLatin1(line);
    }
    return result;
}

void CapturedOutput::restore() {
    // -1 marks the output as already restored, so a second call does nothing.
    if (m_saved < 0)
        return;
    // Must precede dup2(), or the buffered end of the captured text would go to the original
    // output.
    std::fflush(stdout);
    dup2(m_saved, 1);
    close(m_saved);
    m_saved = -1;
}
