/*
 * Builds the window that offers a new or an existing file, with icons painted in code. Each list
 * item carries a key apart from the text it shows, and selection is read and set through that key.
 * The Add button and a double-click both end in add, which only passes the key on by signal; the
 * receiver does the adding.
 */
#include "AddFile/addfile.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int KeyRole = Qt::UserRole + 1;

// ImageList2: 1 a new page, 2 a page coming out of a folder; 32 pixels.
QIcon largeIcon(int index) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The folder is painted first so that the page drawn next covers part of it.
    if (index == 2) {
        p.setPen(QPen(QColor(90, 70, 20), 1));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(2, 10, 28, 20);
        p.drawRect(2, 6, 12, 4);
    }
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(index == 2 ? 10 : 7, index == 2 ? 2 : 2, 18, 24);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    for (int y = 8; y <= 20; y += 4)
        p.drawLine(index == 2 ? 13 : 10, y, index == 2 ? 25 : 22, y);
    if (index == 1) {
        p.setPen(QPen(QColor(220, 160, 0), 3));
        p.drawLine(25, 20, 25, 30);
        p.drawLine(20, 25, 30, 25);
    }
    return QIcon(pixmap);
}

} // namespace

Addfile::Addfile(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Addfile"));
    setWindowTitle(QStringLiteral("Add File"));
    setModal(false);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setMovement(QListView::Static);
    m_list->setGridSize(QSize(90, 70));
    const struct { const char* key; const char* text; int icon; } items[] = {
        {"New", "New File", 1}, {"Exist", "Open File", 2}};
    for (const auto& item : items) {
        // Giving the list as parent appends the item and hands its ownership to the list.
        auto* it = new QListWidgetItem(largeIcon(item.icon), QString::fromLatin1(item.text), m_list);
        it->setData(KeyRole, QString::fromLatin1(item.key));
    }
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("Command2"));
    m_add->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(260, 180);

    connect(m_add, &QPushButton::clicked, this, &Addfile::add);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &Addfile::add);
}

QString Addfile::selectedKey() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(KeyRole).toString();
}

// A key that no item has leaves the selection as it was.
void Addfile::select(const QString& key) {
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* it = m_list->item(i);
        if (it->data(KeyRole).toString() == key) {
            m_list->setCurrentItem(it);
            it->setSelected(true);
        }
    }
}

// With nothing selected the signal still goes out with an empty key, so receivers must expect one.
// The window is hidden first, so it is gone before a receiver opens a dialog of its own.
void Addfile::add() {
    const QString key = selectedKey();
    hide();
    emit addRequested(key);
}
