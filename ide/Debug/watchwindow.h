#pragma once
// Watch: a window docked beside the documents that lists the debugged
// program's variables and the names the user added, each with its value at
// the last stop, above a line that says where and why the program stands.
#include <QDockWidget>
#include <QStringList>

class QLabel;
class QLineEdit;
class QTreeWidget;

class WatchWindow : public QDockWidget {
    Q_OBJECT
public:
    explicit WatchWindow(QWidget* parent = nullptr);

    // The rows, name and value, in the order given.
    void setRows(const QList<QPair<QString, QString>>& rows);
    QString value(const QString& name) const;   // "" for a name not listed
    QStringList names() const;
    // The names the user added, in order.
    QStringList added() const { return m_added; }
    void addName(const QString& name);

    void setState(const QString& text);
    QString state() const;

signals:
    // The user added a name (its value is wanted now).
    void namesChanged();

private:
    QLabel* m_state;
    QTreeWidget* m_list;
    QLineEdit* m_name;
    QStringList m_added;
};
