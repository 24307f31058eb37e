#pragma once
// The add-file window of a project: a new file or an existing one.
// Add (or a double-click on an item) asks for the selected item's key and
// hides the window; Cancel only hides it.
#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

class Addfile : public QDialog {
    Q_OBJECT
public:
    explicit Addfile(QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // The key of the selected item ("New" or "Exist"), "" when none.
    QString selectedKey() const;
    // Selects the item with this key (for the keyboard and for tests).
    void select(const QString& key);

signals:
    void addRequested(const QString& key);

private:
    void add();

    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_cancel;
};
