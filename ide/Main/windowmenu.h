#pragma once
// The Window menu: tile, cascade, the next and the previous document
// window, and below them one entry per open document window (the active one
// ticked), which brings that window up.
#include <QObject>

class Commands;
class Documents;
class QMdiArea;
class QMenu;

class WindowMenu : public QObject {
    Q_OBJECT
public:
    WindowMenu(Commands& commands, QMdiArea& area, Documents& documents);

    // Rebuilds the list of windows (done each time the menu opens).
    void updateList();
    // Cascade: the document windows one title bar apart, each two thirds
    // of the area wide and high (or the whole area when it is small), so
    // every title (and its "*") stays readable; a pile that would leave
    // the area starts again at the top left.
    void cascade();
    // When the area becomes smaller (the Watch window docks beside it, the
    // frame shrinks), the document windows move back inside it, so that
    // their titles and title buttons stay in sight.
    void keepInside();
    QMenu* menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea& m_area;
    Documents& m_documents;
    QMenu* m_menu;
};
