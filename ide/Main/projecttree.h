#pragma once
// TreeView1, the project tree. Every node has a key ("disabled",
// "qBasfiles", "Bas0", ...) by which it is found, and an image of the
// frame's image list.
#include <QTreeWidget>

class ImageList;

class ProjectTree : public QTreeWidget {
    Q_OBJECT
public:
    ProjectTree(const ImageList& images, QWidget* parent = nullptr);

    static QString key(const QTreeWidgetItem* node);
    QTreeWidgetItem* node(const QString& key) const;
    // parentKey "" adds the node at the root, after the others.
    QTreeWidgetItem* addNode(const QString& parentKey, const QString& key,
                             const QString& text, int image);
    void removeNode(const QString& key);
    void setNodeText(const QString& key, const QString& text);
    // The key of the selected node, "" when none is selected.
    QString selectedKey() const;

    // The contents of the two states: the one node shown without a project,
    // and the two group nodes of a project.
    void showNoProject();
    void showGroups();

private:
    const ImageList& m_images;
};
