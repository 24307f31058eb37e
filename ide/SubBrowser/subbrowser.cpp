/*
 * Lists the procedures of the active editor and moves its caret to the chosen one. Each showing
 * scans the editor's text into m_scan and builds the rows from the names found; the jump later
 * looks up the row's text in that same scan. Scan and caret both work on the text with CR LF line
 * ends, so an offset from one fits the other.
 */
#include "SubBrowser/subbrowser.h"

#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/imagelist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int fileIcon = 4;
constexpr int procedureIcon = 6;
} // namespace

// The documents and images are held by reference and must outlive this window.
SubBrowser::SubBrowser(Documents& documents, const ImageList& images, QWidget* parent)
    : QDialog(parent), m_documents(documents), m_images(images) {
    setObjectName(QStringLiteral("SubBrowser"));
    setWindowTitle(QStringLiteral("Subs Browser"));
    setModal(false);
    auto* label = new QLabel(QStringLiteral("Choose a Sub or Function in the list"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setViewMode(QListView::ListMode);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* gotoButton = new QPushButton(QStringLiteral("Goto sub..."), this);
    gotoButton->setObjectName(QStringLiteral("Command1"));
    gotoButton->setDefault(true);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    ok->setAutoDefault(false);

    auto* rows = new QVBoxLayout(this);
    rows->addWidget(label);
    rows->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(gotoButton);
    buttons->addWidget(ok);
    rows->addLayout(buttons);

    connect(gotoButton, &QPushButton::clicked, this, &SubBrowser::gotoSub);
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    // A double click makes its row current first, so gotoSub() needs no item passed to it.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { gotoSub(); });
    resize(320, 360);
}

// Clearing comes first because the fill returns early without an active editor; the list is then
// empty rather than left over from another file.
void SubBrowser::showBrowser() {
    m_list->clear();
    show();
    raise();
    activateWindow();
    fillSubsBrowser();
    // Up and Down move in the list, Enter goes to the procedure.
    m_list->setFocus(Qt::OtherFocusReason);
}

// Expects an empty list: rows go in at their index, so a second fill would put the new rows ahead
// of the old ones.
void SubBrowser::fillSubsBrowser() {
    Editor* e = m_documents.activeEditor();
    if (!e)
        return;
    m_scan.scanSubs(e->text()->crlfText(), e->caption());
    // The upper bound is inclusive because entry 0 is the file's row and procedures start at 1:
    // with subsFound at 3, rows 0 to 3 are made.
    for (int i = 0; i <= m_scan.subsFound; ++i) {
        auto* item = new QListWidgetItem(m_images.icon(i == 0 ? fileIcon : procedureIcon),
                                         m_scan.subNames[i]);
        m_list->insertItem(i, item);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void SubBrowser::gotoSub() {
    QListWidgetItem* item = m_list->currentItem();
    // A row can be current without being selected, and then there is nothing to go to.
    if (!item || !item->isSelected())
        return;
    Editor* e = m_documents.activeEditor();
    if (!e)
        return;
    const int offset = m_scan.findSubPosition(item->text());
    CodeEdit* text = e->text();
    // The text may have shrunk since the scan: offset 500 in a text now 420 long puts the caret at
    // 420. A negative offset leaves the caret alone, yet the window still hides and the editor
    // gets the focus.
    if (offset >= 0)
        text->setCrlfSelection(std::min(offset, text->crlfLength()), 0);
    hide();
    text->setFocus();
}
