#include "Shared/framewindows.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPlainTextEdit>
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

QHash<const QWidget*, std::function<QWidget*()>>& documentFocus() {
    static QHash<const QWidget*, std::function<QWidget*()>> where;
    return where;
}

// One per window of the frame's, a child of it: remembers the document
// that had the keyboard when the window came up and gives it back when the
// window goes.
class FocusReturn : public QObject {
public:
    static constexpr const char* Name = "focusReturn";

    FocusReturn(QWidget& frame, QWidget* window)
        : QObject(window), m_frame(&frame), m_window(window) {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

    // The document (or frame field) that has the keyboard now, if any.
    void remember() {
        QWidget* focus = QApplication::focusWidget();
        if (focus && m_frame && focus->window() == m_frame->window() && isDocument(focus))
            m_origin = focus;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window &&
            ((event->type() == QEvent::Hide && !event->spontaneous()) ||
             event->type() == QEvent::Close))
            QTimer::singleShot(0, this, [this] { giveBack(); });
        return false;
    }

private:
    static bool isDocument(const QWidget* w) { return qobject_cast<const QPlainTextEdit*>(w); }

    void giveBack() {
        if (!m_frame || (m_window->isVisible() && !m_window->isHidden()))
            return;
        // A dialog or another window of ours that took over keeps it.
        if (QApplication::activeModalWidget())
            return;
        QWidget* active = QApplication::activeWindow();
        if (active && active != m_frame->window() && active->isVisible())
            return;
        QWidget* frameWindow = m_frame->window();
        if (!frameWindow->isVisible() || !frameWindow->isEnabled())
            return;
        // A document that took the keyboard meanwhile (Goto Line) keeps it.
        QWidget* target = nullptr;
        QWidget* current = frameWindow->focusWidget();
        if (current && isDocument(current) && current->isVisible())
            target = current;
        else if (m_origin && m_origin->isVisible())
            target = m_origin;
        else if (const auto home = documentFocus().value(frameWindow))
            target = home();
        frameWindow->activateWindow();
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        else
            frameWindow->setFocus(Qt::OtherFocusReason);
    }

    QPointer<QWidget> m_frame;
    QWidget* m_window;
    QPointer<QWidget> m_origin;
};

} // namespace

void FrameWindows::setDocumentFocus(QWidget& frame, std::function<QWidget*()> document) {
    if (document)
        documentFocus().insert(&frame, std::move(document));
    else
        documentFocus().remove(&frame);
}

void FrameWindows::returnFocus(QWidget& frame, QWidget* window) {
    auto* r = static_cast<FocusReturn*>(
        window->findChild<QObject*>(QLatin1String(FocusReturn::Name), Qt::FindDirectChildrenOnly));
    if (!r)
        r = new FocusReturn(frame, window);
    r->remember();
}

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
    returnFocus(frame, window);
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
