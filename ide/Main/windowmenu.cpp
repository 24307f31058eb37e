/*
 * Fills and serves the Window menu and arranges the document windows of the MDI area. The
 * constructor wires the fixed entries to the area or to the cascade, and has the list of windows
 * rebuilt whenever the menu is about to show. An event filter on the area's viewport moves windows
 * back into view when it is resized.
 */
#include "Main/windowmenu.h"

#include "Documents/documents.h"
#include "Editor/editor.h"
#include "Main/commands.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>

namespace {
// Marks the separator and entries made by updateList, so the next rebuild deletes those and leaves
// the fixed entries.
constexpr const char* listEntry = "windowEntry";
}

WindowMenu::WindowMenu(Commands& commands, QMdiArea& area, Documents& documents)
    : QObject(&area), m_area(area), m_documents(documents),
      m_menu(commands.menu(QStringLiteral("windowmenu"))) {
    connect(commands.entry(QStringLiteral("tile")), &QAction::triggered, &area,
            &QMdiArea::tileSubWindows);
    connect(commands.entry(QStringLiteral("cascade")), &QAction::triggered, this,
            &WindowMenu::cascade);
    connect(commands.entry(QStringLiteral("nextwindow")), &QAction::triggered, &area,
            &QMdiArea::activateNextSubWindow);
    connect(commands.entry(QStringLiteral("prevwindow")), &QAction::triggered, &area,
            &QMdiArea::activatePreviousSubWindow);
    connect(m_menu, &QMenu::aboutToShow, this, &WindowMenu::updateList);
    m_area.viewport()->installEventFilter(this);
}

bool WindowMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area.viewport() && event->type() == QEvent::Resize)
        keepInside();
    return QObject::eventFilter(watched, event);
}

void WindowMenu::keepInside() {
    const QSize area = m_area.viewport()->size();
    // Below 50 pixels the windows keep their geometry; they would otherwise be squeezed, and
    // nothing here enlarges them again.
    if (area.width() < 50 || area.height() < 50)
        return;
    for (QMdiSubWindow* w : m_area.subWindowList()) {
        if (w->isHidden() || w->isMinimized() || w->isMaximized())
            continue;
        QRect g = w->geometry();
        // The size is cut before the position, since clamp needs an upper bound of at least 0. In
        // an area 800 wide, a window 600 wide at left 500 moves to 200.
        g.setWidth(std::min(g.width(), area.width()));
        g.setHeight(std::min(g.height(), area.height()));
        g.moveLeft(std::clamp(g.left(), 0, area.width() - g.width()));
        g.moveTop(std::clamp(g.top(), 0, area.height() - g.height()));
        if (g != w->geometry())
            w->setGeometry(g);
    }
}

void WindowMenu::cascade() {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_area.subWindowList(QMdiArea::CreationOrder))
        if (!w->isHidden() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    QMdiSubWindow* active = m_area.activeSubWindow();
    const QSize area = m_area.viewport()->size();
    const int step = std::max(
        8, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()) + 4);
    const int width = area.width() < 360 ? area.width() : area.width() * 2 / 3;
    const int height = area.height() < 240 ? area.height() : area.height() * 2 / 3;
    // With an area of 900 by 600 and a step of 28, windows are 600 by 400; 300/28 gives 10, 200/28
    // gives 7, so there are 8 places and the ninth window starts again at 0.
    const int places =
        1 + std::max(0, std::min((area.width() - width) / step, (area.height() - height) / step));
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        const int at = (i % places) * step;
        w->setGeometry(at, at, width, height);
        w->raise();
    }
    // Each window was raised in turn, so the one active before is activated again.
    if (active)
        m_area.setActiveSubWindow(active);
}

void WindowMenu::updateList() {
    // actions() returns its list by value, so deleting entries does not disturb the loop.
    for (QAction* a : m_menu->actions())
        if (a->property(listEntry).toBool())
            delete a;
    Editor* active = m_documents.activeEditor();
    int n = 0;
    for (int slot = 0; slot < Documents::SlotCount; ++slot) {
        Editor* e = m_documents.editor(slot);
        if (!e || !m_documents.slotUsed(slot) || e->isHidden())
            continue;
        if (n == 0)
            m_menu->addSeparator()->setProperty(listEntry, true);
        ++n;
        // The first nine get their digit as access key.
        QString caption = e->caption();
        // A doubled "&" is shown as one, so a file name cannot set an access key.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = m_menu->addAction(n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(caption)
                                           : QStringLiteral("%1 %2").arg(n).arg(caption));
        a->setProperty(listEntry, true);
        a->setCheckable(true);
        a->setChecked(e == active);
        connect(a, &QAction::triggered, this, [this, slot] { m_documents.showDocument(slot); });
    }
}
