/*
 * Keeps a short list of paths in m_paths and mirrors it in a menu. Paths come in from load() or
 * from the fileUsed signal, which leads to add(), and each change ends in updateMenu(), which
 * rebuilds all entries. Picking an entry calls open() with its path.
 */
#include "Main/recentfiles.h"

#include "Build/appdir.h"
#include "Dialogs/dialogservice.h"
#include "Documents/documents.h"
#include "Project/projectdata.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

const QString RecentFiles::FileName = QStringLiteral("ovrecent.txt");

RecentFiles::RecentFiles(QMenu& menu, Documents& documents, const ProjectData& project,
                         DialogService& dialogs)
    : QObject(&menu), m_menu(menu), m_documents(documents), m_project(project),
      m_dialogs(dialogs) {
    connect(&m_documents, &Documents::fileUsed, this, &RecentFiles::add);
    updateMenu();
}

void RecentFiles::add(const QString& path) {
    // Taking the path out first moves a file used again to the front instead of listing it twice.
    // With eight paths listed, a ninth new one pushes out the last.
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > Count)
        m_paths.removeLast();
    updateMenu();
}

void RecentFiles::open(const QString& path) {
    if (m_project.state == 1) {
        m_dialogs.message(DialogService::Icon::Exclamation, DialogService::Buttons::Ok,
                          QStringLiteral("Oops!"),
                          QStringLiteral("Use Add file when working with projects"));
        return;
    }
    // A file that cannot be opened any more (it was told) leaves the list.
    if (!m_documents.openPath(path) && !QFileInfo::exists(path)) {
        // A file that still exists but did not open keeps its place.
        m_paths.removeAll(path);
        updateMenu();
    }
}

void RecentFiles::load() {
    QFile file(AppDir::file(FileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_paths.clear();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Lines may end in CR LF. Empty lines, repeats and paths beyond Count are dropped.
        line.remove(QLatin1Char('\r'));
        if (!line.isEmpty() && !m_paths.contains(line) && m_paths.size() < Count)
            m_paths << line;
    }
    updateMenu();
}

// QSaveFile replaces the old list only in commit(), so a failed write leaves it intact.
void RecentFiles::save() const {
    // Not worth a message: the list is a convenience.
    QSaveFile file(AppDir::file(FileName));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString& path : m_paths)
        file.write(path.toUtf8() + "\n");
    file.commit();
}

void RecentFiles::updateMenu() {
    m_menu.clear();
    for (int i = 0; i < m_paths.size(); ++i) {
        const QString path = m_paths[i];
        QString shown = path;
        // A single "&" would mark an access key: "R&D.bas" in first place becomes "&1 R&&D.bas".
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = m_menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        connect(a, &QAction::triggered, this, [this, path] { open(path); });
    }
    m_menu.menuAction()->setEnabled(!m_paths.isEmpty());
}
