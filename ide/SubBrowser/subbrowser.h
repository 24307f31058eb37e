#pragma once
// The subs browser: the procedures of the active document in a list, and
// "Goto sub..." (or a double-click) to put the caret at the chosen one.
// Non-modal; created on first use and afterwards only hidden and shown.
#include <QDialog>

#include "SubBrowser/subscan.h"

class Documents;
class ImageList;
class QListWidget;
class QListWidgetItem;

class SubBrowser : public QDialog {
    Q_OBJECT
public:
    SubBrowser(Documents& documents, const ImageList& images, QWidget* parent = nullptr);

    // Menu "Subs Browser": empties the list, shows the window and fills it.
    void showBrowser();
    void fillSubsBrowser();
    // "Goto sub..." and the list's double-click.
    void gotoSub();

    QListWidget* list() const { return m_list; }
    const SubScan& scan() const { return m_scan; }

private:
    Documents& m_documents;
    const ImageList& m_images;
    QListWidget* m_list;
    SubScan m_scan;
};
