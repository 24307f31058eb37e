/*
 * Offers a popup list of words at the caret and puts the chosen one into the text. Keys arrive in
 * eventFilter, from the text or from the popup; typing leads through afterTyping to open, which
 * rebuilds the model with fill and filters it by prefix. Choosing an entry, by key or by the
 * completer's activated signal, ends in accept. The model is built anew at each opening, so it
 * follows the latest outlines of the open documents without being told of changes.
 */
#include "Assist/completion.h"

#include "Assist/compilerquery.h"
#include "Assist/livecheck.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QTextBlock>

namespace {
// An item shows a longer text, such as a name with its parameters, while matching and inserting
// use the bare word kept under this role.
const int completionRole = Qt::UserRole + 1;

} // namespace

// The object is a child of the text and carries a fixed name; of() finds it by these two, so
// neither may change alone.
Completion::Completion(CodeEdit* edit, Documents& documents)
    : QObject(edit), m_edit(edit), m_documents(documents), m_completer(new QCompleter(this)),
      m_model(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("Completion"));
    m_completer->setModel(m_model);
    m_completer->setCompletionRole(completionRole);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(edit);
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { accept(index.data(completionRole).toString()); });
    edit->installEventFilter(this);
    // Installed after the completer's own filter of its list, so it runs first.
    m_completer->popup()->installEventFilter(this);
}

Completion* Completion::of(CodeEdit* edit) {
    return edit ? edit->findChild<Completion*>(QStringLiteral("Completion"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// Walks left from the caret over name characters and stops at the line start. With the caret at
// the end of "x = LEFT$" it gives "LEFT$"; right after a space it gives an empty string.
QString Completion::prefix() const {
    const QTextCursor c = m_edit->textCursor();
    const QString line = c.block().text();
    int start = c.positionInBlock();
    while (start > 0 && CompilerQuery::isNameChar(line[start - 1]))
        --start;
    return line.mid(start, c.positionInBlock() - start);
}

// The entries: the names of every open source document's outline (this one
// first), then the compiler's words; each name once.
void Completion::fill() {
    m_model->clear();
    QSet<QString> seen;
    // Words are compared in lower case and the first one added wins, so the order of the calls
    // decides which spelling and tip are kept.
    auto add = [&](const QString& word, const QString& shown, const QString& tip) {
        if (word.isEmpty() || seen.contains(word.toLower()))
            return;
        seen.insert(word.toLower());
        auto* item = new QStandardItem(shown);
        item->setData(word, completionRole);
        item->setToolTip(tip);
        m_model->appendRow(item);
    };
    QList<CodeEdit*> texts{m_edit};
    for (int slot = 0; slot < Documents::SlotCount; ++slot)
        if (Editor* e = m_documents.editor(slot); e && e->text() != m_edit && m_documents.slotUsed(slot))
            texts << e->text();
    for (CodeEdit* t : texts) {
        const LiveCheck* live = LiveCheck::of(t);
        // Assembly texts, and texts without a live check, add no names.
        if (!live || t->isAssembly())
            continue;
        for (const OutlineName& n : live->outline().names) {
            const QString shown = n.kind == QLatin1String("sub")
                                      ? QStringLiteral("%1 (%2)").arg(n.name, n.detail)
                                      : QStringLiteral("%1    %2").arg(n.name, n.kind);
            add(n.name, shown, n.kind);
        }
    }
    for (const CompilerWord& w : CompilerQuery::words())
        add(w.word.toUpper(), w.word.toUpper(), w.kind);
    // Sorts by the shown text. The order of adding therefore matters only for duplicates, not for
    // the place in the list.
    m_model->sort(0);
}

bool Completion::open() {
    fill();
    m_completer->setCompletionPrefix(prefix());
    if (m_completer->completionCount() == 0) {
        m_completer->popup()->hide();
        return false;
    }
    // The first match is made current, so that Enter or Tab has an entry to take at once.
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    // The rectangle starts at the caret and is widened to the longest entry plus the scroll bar,
    // or entries would be cut off.
    QRect r = m_edit->cursorRect();
    r.setWidth(m_completer->popup()->sizeHintForColumn(0) +
               m_completer->popup()->verticalScrollBar()->sizeHint().width());
    m_completer->complete(r);
    return true;
}

QStringList Completion::shown() const {
    QStringList list;
    QAbstractItemModel* m = m_completer->completionModel();
    for (int i = 0; i < m->rowCount(); ++i)
        list << m->index(i, 0).data(Qt::DisplayRole).toString();
    return list;
}

// Selects the prefix and lets insertText replace it: with "pri" before the caret, three characters
// are selected and PRINT takes their place. The edit block joins removal and insertion into one
// undo step.
void Completion::accept(const QString& word) {
    QTextCursor c = m_edit->textCursor();
    c.beginEditBlock();
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, prefix().size());
    c.insertText(word);
    c.endEditBlock();
    m_edit->setTextCursor(c);
    m_completer->popup()->hide();
}

// A list already open is refreshed even when the prefix shrinks below AutoLetters, so deleting
// letters widens the choice; only an empty prefix closes it.
void Completion::afterTyping() {
    const QString p = prefix();
    const bool visible = m_completer->popup()->isVisible();
    if (p.isEmpty()) {
        if (visible)
            m_completer->popup()->hide();
        return;
    }
    if (visible || p.size() >= AutoLetters)
        open();
}

// Keys reach the list while it is shown (and it passes the others on to the
// text), or the text itself.
bool Completion::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress ||
        (watched != m_edit && watched != m_completer->popup()))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool visible = m_completer->popup()->isVisible();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (visible) {
            const QModelIndex i = m_completer->popup()->currentIndex();
            // When the popup has no current row, the first match is taken.
            accept((i.isValid() ? i : m_completer->completionModel()->index(0, 0)).data(completionRole).toString());
            return true;
        }
        // With the list closed the key is not consumed and goes on to the text as usual.
        return false;
    case Qt::Key_Escape:
        if (visible) {
            m_completer->popup()->hide();
            return true;
        }
        return false;
    case Qt::Key_Space:
        if (key->modifiers() & Qt::ControlModifier) {
            open();
            return true;
        }
        break;
    default:
        break;
    }
    // The filter sees the key before the text has changed. The queued call runs afterwards, when
    // prefix() includes the new letter or lacks the deleted one.
    if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace)
        QMetaObject::invokeMethod(this, &Completion::afterTyping, Qt::QueuedConnection);
    return false;
}
