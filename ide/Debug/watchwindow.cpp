/*
 * Builds a dock with a status label, a two-column list and an input row, and keeps two separate
 * stores: the names the user added, in m_added, and the rows on show, in the tree. Adding a name
 * changes only m_added and emits namesChanged; the list itself changes when a caller passes fresh
 * rows to setRows. Lookups read the tree, so they answer for the rows last set.
 */
#include "Debug/watchwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

WatchWindow::WatchWindow(QWidget* parent) : QDockWidget(QStringLiteral("Watch"), parent) {
    setObjectName(QStringLiteral("Watch"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    m_state = new QLabel(body);
    m_state->setObjectName(QStringLiteral("WatchState"));
    m_state->setWordWrap(true);
    m_list = new QTreeWidget(body);
    m_list->setObjectName(QStringLiteral("WatchList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* row = new QHBoxLayout;
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("WatchName"));
    m_name->setPlaceholderText(QStringLiteral("name or name(index)"));
    auto* add = new QPushButton(QStringLiteral("&Add"), body);
    add->setObjectName(QStringLiteral("WatchAdd"));
    row->addWidget(m_name);
    row->addWidget(add);
    column->addWidget(m_state);
    column->addWidget(m_list);
    column->addLayout(row);
    setWidget(body);
    // The button and the Enter key share this handler; the field is emptied even when addName
    // turns the name down.
    auto addTyped = [this] {
        addName(m_name->text());
        m_name->clear();
    };
    connect(add, &QPushButton::clicked, this, addTyped);
    connect(m_name, &QLineEdit::returnPressed, this, addTyped);
}

void WatchWindow::addName(const QString& name) {
    // Names are kept trimmed and in lower case, so " Count " and "count" are one entry. A blank or
    // repeated name emits nothing.
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || m_added.contains(n))
        return;
    m_added.append(n);
    emit namesChanged();
}

void WatchWindow::setRows(const QList<QPair<QString, QString>>& rows) {
    // clear() deletes the old items, so no item pointer may be kept across calls.
    m_list->clear();
    for (const auto& r : rows)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{r.first, r.second}));
}

QString WatchWindow::value(const QString& name) const {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->text(0) == name)
            return m_list->topLevelItem(i)->text(1);
    return QString();
}

QStringList WatchWindow::names() const {
    QStringList out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        out << m_list->topLevelItem(i)->text(0);
    return out;
}

void WatchWindow::setState(const QString& text) {
    m_state->setText(text);
}

QString WatchWindow::state() const {
    return m_state->text();
}
