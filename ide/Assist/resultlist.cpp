/*
 * Shows a list of places and moves the caret to the one chosen. The rows and m_places are replaced
 * together, so a row number is also the index of its Place; goTo() does the jump and also works
 * without a list.
 */
#include "Assist/resultlist.h"

#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"

#include <QLabel>
#include <QListWidget>
#include <QTextBlock>
#include <QVBoxLayout>

ResultList::ResultList(Documents& documents, QWidget* frame, const QString& name, const QString& title)
    : QDialog(frame, Qt::Tool), m_documents(documents), m_layout(new QVBoxLayout(this)),
      m_heading(new QLabel(this)), m_list(new QListWidget(this)) {
    setObjectName(name);
    setWindowTitle(title);
    m_list->setObjectName(QStringLiteral("places"));
    m_layout->addWidget(m_heading);
    m_layout->addWidget(m_list);
    resize(520, 300);
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { jump(m_list->row(item)); });
}

void ResultList::setPlaces(const QList<Place>& places, const QString& heading) {
    m_places = places;
    m_heading->setText(heading);
    m_list->clear();
    // The leading and trailing blanks are cut for display only, as in "a.bas(12): PRINT x";
    // places() keeps the full text.
    for (const Place& p : places)
        m_list->addItem(QStringLiteral("%1(%2): %3").arg(p.file).arg(p.line).arg(p.text.trimmed()));
    if (!places.isEmpty())
        m_list->setCurrentRow(0);
}

void ResultList::jump(int row) {
    if (row < 0 || row >= m_places.size())
        return;
    const Place& p = m_places[row];
    goTo(m_documents, p.slot, p.file, p.line);
}

bool ResultList::goTo(Documents& documents, int slot, const QString& file, int line) {
    // A slot that holds an editor is taken without comparing its file; otherwise the file is
    // looked up among the open documents and opened if it is not there.
    if (slot < 0 || !documents.editor(slot))
        slot = documents.slotOfFile(file);
    if (slot < 0) {
        if (!documents.openPath(file))
            return false;
        slot = documents.slotOfFile(file);
        if (slot < 0)
            return false;
    }
    documents.showDocument(slot);
    CodeEdit* t = documents.editor(slot)->text();
    const QTextBlock block = t->document()->findBlockByNumber(line - 1);
    // A line past the end returns false, though the document has been brought up by then.
    if (!block.isValid())
        return false;
    QTextCursor c(block);
    t->setTextCursor(c);
    t->centerCursor();
    t->setFocus();
    return true;
}
