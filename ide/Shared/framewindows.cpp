#include "Shared/framewindows.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// One per holding window, a child of it: watches the window for its going
// and the frame for a click that would bring the frame to the front.
class FrameHold : public QObject {
public:
    static constexpr const char* Name = "frameHold";

    FrameHold(QWidget& frame, QWidget* window) : QObject(window), m_frame(&frame), m_window(window) {
        setObjectName(QLatin1String(Name));
    }
    ~FrameHold() override { release(); }

    static QSet<const FrameHold*>& active() {
        static QSet<const FrameHold*> holds;
        return holds;
    }

    void start() {
        if (active().contains(this))
            return;
        active().insert(this);
        m_window->installEventFilter(this);
        m_frame->installEventFilter(this);
        m_frame->setEnabled(false);
    }

    void release() {
        if (!active().remove(this))
            return;
        m_window->removeEventFilter(this);
        if (!m_frame)
            return;
        m_frame->removeEventFilter(this);
        if (!FrameWindows::isHeld(*m_frame))
            m_frame->setEnabled(true);
    }

    const QWidget* frame() const { return m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == m_window && type == QEvent::Hide && !event->spontaneous()) {
            release();
        } else if (watched == m_window && type == QEvent::WindowStateChange) {
            // The window minimised on its own: the whole program goes.
            if (m_window->isMinimized() && m_frame && !m_frame->isMinimized())
                m_frame->showMinimized();
        } else if (watched == m_frame &&
                   (type == QEvent::WindowActivate ||
                    (type == QEvent::WindowStateChange && !m_frame->isMinimized()))) {
            // The held frame came to the front or back up: the window comes
            // with it and takes the keyboard.
            QTimer::singleShot(0, m_window, [w = m_window] { bringBack(w); });
        }
        return false;
    }

    static void bringBack(QWidget* w) {
        if (!w->isVisible())
            return;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    }

private:
    QPointer<QWidget> m_frame;
    QWidget* m_window;
};

} // namespace

void FrameWindows::attach(QWidget& frame, QWidget* window) {
    // A title and a close box only: a window of the frame's cannot be
    // minimised on its own (it goes and comes with the frame), so a held
    // frame never stands alone.
    if (!window->testAttribute(Qt::WA_WState_Created))
        window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint);
    QWidget* top = frame.window();
    top->winId();
    window->winId();
    QWindow* owner = top->windowHandle();
    if (owner && window->windowHandle() && window->windowHandle()->transientParent() != owner)
        window->windowHandle()->setTransientParent(owner);
}

void FrameWindows::present(QWidget& frame, QWidget* window, QWidget* firstField) {
    attach(frame, window);
    window->show();
    window->raise();
    window->activateWindow();
    if (!firstField)
        return;
    firstField->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(firstField))
        line->selectAll();
}

void FrameWindows::hold(QWidget& frame, QWidget* window) {
    auto* h = static_cast<FrameHold*>(
        window->findChild<QObject*>(QLatin1String(FrameHold::Name), Qt::FindDirectChildrenOnly));
    if (!h)
        h = new FrameHold(frame, window);
    h->start();
}

bool FrameWindows::isHeld(const QWidget& frame) {
    for (const FrameHold* h : FrameHold::active())
        if (h->frame() == &frame)
            return true;
    return false;
}
