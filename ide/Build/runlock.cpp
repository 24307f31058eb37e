/*
 * Locks the environment's windows while a program runs and brings the program's own window
 * forward. A plain lock, taken by begin(), disables the visible top-level windows and filters the
 * application's events; a session, taken by beginSession(), leaves the frame enabled and switches
 * off its actions, widgets and text editors selectively. In both, a timer looks for the driver's
 * run window and activates it once found. What was switched off is kept in lists and restored from
 * them, so things that were disabled beforehand stay disabled.
 */
#include "Build/runlock.h"

#include "Build/runwindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QWidget>

const QString RunLock::RunningText =
    QStringLiteral("A program is running: its window has the keyboard. Close it to go on editing.");

RunLock::RunLock(QWidget& frame) : QObject(&frame), m_frame(frame) {
    m_look.setInterval(100);
    connect(&m_look, &QTimer::timeout, this, &RunLock::look);
}

RunLock::~RunLock() {
    if (m_locked)
        qApp->removeEventFilter(this);
}

const QString RunLock::CompilingText = QStringLiteral("Compiling the program...");
const QString RunLock::DebuggingText = QStringLiteral(
    "A program is being debugged: only the Debug menu and the Watch window can be used. Stop ends it.");

void RunLock::begin(qint64 driver, const QString& text) {
    if (m_locked)
        return;
    m_locked = true;
    m_suspended = false;
    m_driver = driver;
    m_window = 0;
    m_focus = QApplication::focusWidget();
    showText(text);
    disableWindows();
    qApp->installEventFilter(this);
    m_look.start();
}

void RunLock::beginSession(qint64 driver, const Session& session) {
    if (m_locked)
        return;
    m_locked = true;
    // Set before disableWindows(), which spares the frame only in a session; a disabled frame
    // would take its menus and child widgets with it.
    m_session = true;
    m_suspended = false;
    m_driver = driver;
    m_window = 0;
    m_focus = QApplication::focusWidget();
    showText(DebuggingText);
    disableWindows();
    // Must follow disableWindows(), which empties m_disabled: lockFrame() appends the session's
    // widgets to that same list, and enableWindows() later restores both kinds.
    lockFrame(session);
    m_look.start();
}

void RunLock::giveKeyboard() {
    if (m_locked && m_session)
        bringRunWindowBack();
}

void RunLock::showText(const QString& text) {
    if (auto* main = qobject_cast<QMainWindow*>(&m_frame)) {
        if (!m_label) {
            // Drawn in the normal colours although the frame is disabled.
            m_label = new QLabel(main->statusBar());
            m_label->setObjectName(QStringLiteral("runningLabel"));
            const QPalette p = m_frame.palette();
            m_label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: %1; }")
                                       .arg(p.color(QPalette::Active, QPalette::WindowText).name()));
            main->statusBar()->insertWidget(0, m_label, 1);
        }
        m_label->setText(text);
        m_label->show();
    }
}

void RunLock::lockFrame(const Session& session) {
    m_entries.clear();
    m_readOnly.clear();
    auto keptWindow = [&session](QAction* a) {
        for (QObject* o = a->parent(); o; o = o->parent())
            if (o->isWidgetType() && session.keptWindows.contains(static_cast<QWidget*>(o)))
                return true;
        return false;
    };
    const QList<QAction*> entries = m_frame.findChildren<QAction*>();
    for (QAction* a : entries) {
        // A menu's own entry in the menu bar stays: its entries are what count.
        if (a->isEnabled() && !a->menu() && !session.kept.contains(a) && !keptWindow(a)) {
            a->setEnabled(false);
            m_entries.append(a);
        }
    }
    for (QWidget* w : session.disabled)
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled.append(w);
        }
    for (QPlainTextEdit* t : session.readOnly)
        if (t && !t->isReadOnly()) {
            t->setReadOnly(true);
            m_readOnly.append(t);
        }
}

void RunLock::unlockFrame() {
    for (const QPointer<QAction>& a : std::as_const(m_entries))
        if (a)
            a->setEnabled(true);
    m_entries.clear();
    for (const QPointer<QPlainTextEdit>& t : std::as_const(m_readOnly))
        if (t)
            t->setReadOnly(false);
    m_readOnly.clear();
}

void RunLock::end() {
    if (!m_locked)
        return;
    m_locked = false;
    m_look.stop();
    // Tested before m_session is cleared: a session installed no event filter but changed actions
    // and editors, a plain lock the reverse.
    if (m_session)
        unlockFrame();
    else
        qApp->removeEventFilter(this);
    m_session = false;
    // Comes before the focus is set below, since a disabled widget cannot take the keyboard.
    enableWindows();
    if (m_label)
        m_label->hide();
    m_window = 0;
    m_driver = 0;
    // The keyboard goes back to the document (or field) it came from.
    QWidget* back = m_focus ? m_focus.data() : &m_frame;
    back->window()->raise();
    back->window()->activateWindow();
    back->setFocus(Qt::OtherFocusReason);
}

// The timer keeps running while suspended, so the run window may be found meanwhile, but
// bringRunWindowBack() does nothing until resume() calls it.
void RunLock::suspend() {
    if (!m_locked || m_suspended)
        return;
    m_suspended = true;
    enableWindows();
}

void RunLock::resume() {
    if (!m_locked || !m_suspended)
        return;
    m_suspended = false;
    disableWindows();
    bringRunWindowBack();
}

// Each call takes a new snapshot, so resume() also catches windows opened during the suspension.
void RunLock::disableWindows() {
    m_disabled.clear();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->isVisible() && w->isEnabled() && w != m_label && !(m_session && w == &m_frame)) {
            w->setEnabled(false);
            m_disabled.append(w);
        }
    }
}

void RunLock::enableWindows() {
    for (const QPointer<QWidget>& w : std::as_const(m_disabled))
        if (w)
            w->setEnabled(true);
    m_disabled.clear();
}

// Runs every 100 ms. The run window may appear well after the driver starts, so the search repeats
// while m_window is 0; an id once found is kept until end().
void RunLock::look() {
    if (!m_window) {
        m_window = RunWindow::find(m_driver);
        if (m_window)
            bringRunWindowBack();
        return;
    }
    // The activation of a window of ours is not always reported (the
    // window manager may still be busy with the click that made it): what
    // has the keyboard is looked at as well. A session leaves it there.
    if (!m_suspended && !m_session && ownsWindow(RunWindow::active()))
        bringRunWindowBack();
}

bool RunLock::ownsWindow(quint32 id) const {
    if (!id)
        return false;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    // winId() would create a native window for a widget that has none yet, so only widgets already
    // created are asked.
    for (QWidget* w : windows)
        if (w->isVisible() && w->testAttribute(Qt::WA_WState_Created) && quint32(w->winId()) == id)
            return true;
    return false;
}

void RunLock::bringRunWindowBack() {
    if (m_window && !m_suspended)
        RunWindow::activate(m_window);
}

// Installed on the application, so it sees the events of every object in the main thread;
// returning true swallows the event. QWindow is tested too because a key reaches the window before
// Qt passes it to a widget.
bool RunLock::eventFilter(QObject* watched, QEvent* event) {
    if (m_suspended)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        // Keys meant for the program never reach a window of ours.
        return watched->isWidgetType() || watched->inherits("QWindow");
    case QEvent::WindowActivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            // Delayed until control returns to the event loop, so that this activation is handled
            // first. If the lock has ended by then, m_window is 0 and the call does nothing.
            QTimer::singleShot(0, this, &RunLock::bringRunWindowBack);
        }
        return false;
    default:
        return false;
    }
}
