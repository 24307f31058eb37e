/*
 * Holds the tree as a flat lookup by key: addNode stores a key with each item under KeyRole, and
 * node() searches for it again, so callers never keep item pointers. Changing or removing a node
 * goes through that search, and an unknown key does nothing.
 */
#include "Main/projecttree.h"

#include "Main/imagelist.h"

#include <QHeaderView>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

// The image list is held by reference, so it must outlive the tree.
ProjectTree::ProjectTree(const ImageList& images, QWidget* parent)
    : QTreeWidget(parent), m_images(images) {
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
}

QString ProjectTree::key(const QTreeWidgetItem* node) {
    return node ? node->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem* ProjectTree::node(const QString& key) const {
    // Walks the whole tree depth first and stops at the first match, so keys must be unique. The
    // iterator takes a non-const tree, hence the cast.
    for (QTreeWidgetItemIterator it(const_cast<ProjectTree*>(this)); *it; ++it)
        if (ProjectTree::key(*it) == key)
            return *it;
    return nullptr;
}

QTreeWidgetItem* ProjectTree::addNode(const QString& parentKey, const QString& key,
                                      const QString& text, int image) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, KeyRole, key);
    item->setIcon(0, m_images.icon(image));
    if (parentKey.isEmpty()) {
        addTopLevelItem(item);
    } else if (QTreeWidgetItem* parent = node(parentKey)) {
        parent->addChild(item);
        parent->setExpanded(true);
    } else {
        // No parent owns the item yet, so it is deleted here.
        delete item;
        return nullptr;
    }
    return item;
}

void ProjectTree::removeNode(const QString& key) {
    // Deleting an item also takes it out of the tree, together with its children.
    delete node(key);
}

void ProjectTree::setNodeText(const QString& key, const QString& text) {
    if (QTreeWidgetItem* item = node(key))
        item->setText(0, text);
}

QString ProjectTree::selectedKey() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : key(selected.first());
}

void ProjectTree::showNoProject() {
    clear();
    addNode(QString(), QStringLiteral("disabled"), QStringLiteral("Only available in Projects"),
            ImageList::NoProject);
}

void ProjectTree::showGroups() {
    clear();
    addNode(QString(), QStringLiteral("qBasfiles"), QStringLiteral("Bas Files"), ImageList::BasGroup);
    addNode(QString(), QStringLiteral("qAsmfiles"), QStringLiteral("Asm Files"), ImageList::AsmGroup);
}
