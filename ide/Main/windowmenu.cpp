/*
 * Connects the fixed window commands to the MDI area and rebuilds the list of open documents
 * whenever the menu is about to show. Entries made here carry the listEntry property, by which the
 * next rebuild finds and deletes them while the fixed commands stay.
 */
#include "Main/windowmenu.h"

#include "Documents/documents.h"
#include "Editor/editor.h"
#include "Main/commands.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>

namespace {
constexpr const char* listEntry = "windowEntry";
}

WindowMenu::WindowMenu(Commands& commands, QMdiArea& area, Documents& documents)
    : QObject(&area), m_area(area), m_documents(documents),
      m_menu(commands.menu(QStringLiteral("windowmenu"))) {
    connect(commands.entry(QStringLiteral("tile")), &QAction::triggered, &area,
            &QMdiArea::tileSubWindows);
    connect(commands.entry(QStringLiteral("cascade")), &QAction::triggered, &area,
            &QMdiArea::cascadeSubWindows);
    connect(commands.entry(QStringLiteral("nextwindow")), &QAction::triggered, &area,
            &QMdiArea::activateNextSubWindow);
    connect(commands.entry(QStringLiteral("prevwindow")), &QAction::triggered, &area,
            &QMdiArea::activatePreviousSubWindow);
    connect(m_menu, &QMenu::aboutToShow, this, &WindowMenu::updateList);
}

void WindowMenu::updateList() {
    // actions() returns a copy of the list, so deleting an action, which also removes it from the
    // menu, does not disturb the loop.
    for (QAction* a : m_menu->actions())
        if (a->property(listEntry).toBool())
            delete a;
    Editor* active = m_documents.activeEditor();
    int n = 0;
    for (int slot = 0; slot < Documents::SlotCount; ++slot) {
        Editor* e = m_documents.editor(slot);
        if (!e || !m_documents.slotUsed(slot) || e->isHidden())
            continue;
        // The separator comes with the first listed window, so an empty list leaves none behind.
        if (n == 0)
            m_menu->addSeparator()->setProperty(listEntry, true);
        // Numbers follow the windows listed, not the slots: slots 0, 3 and 5 become 1, 2 and 3.
        ++n;
        // The first nine get their digit as access key.
        QString caption = e->caption();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = m_menu->addAction(n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(caption)
                                           : QStringLiteral("%1 %2").arg(n).arg(caption));
        a->setProperty(listEntry, true);
        a->setCheckable(true);
        a->setChecked(e == active);
        connect(a, &QAction::triggered, this, [this, slot] { m_documents.showDocument(slot); });
    }
}
