/*
 * Turns F12, Shift+F12, Ctrl+Shift+F and Ctrl+click in one editor into jumps and lists of places.
 * The event filter picks the command, the name is read at the caret, and the lookups walk the
 * outlines that the LiveCheck of each open source document holds. No compile is started here, so
 * an answer is as fresh as the last outline that arrived. What is found becomes a Place, and
 * ResultList does the jump or shows the list.
 */
#include "Assist/navigator.h"

#include "Assist/findinfiles.h"
#include "Assist/livecheck.h"
#include "Assist/resultlist.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

namespace {

// The outline counts lines from 1, the document's blocks from 0. The text is the line as it stands
// now, which may have moved on since the outline was made; a line past the end gives an empty
// text.
QString lineText(CodeEdit* t, int line) {
    return t->document()->findBlockByNumber(line - 1).text();
}
} // namespace

Navigator::Navigator(CodeEdit* edit, Documents& documents)
    : QObject(edit), m_edit(edit), m_documents(documents) {
    // The object name is the key by which of() finds this object again among the edit's children.
    setObjectName(QStringLiteral("Navigator"));
    edit->installEventFilter(this);
    // Key presses reach the edit itself, but mouse events go to its viewport, so both are watched.
    edit->viewport()->installEventFilter(this);
}

Navigator* Navigator::of(CodeEdit* edit) {
    return edit ? edit->findChild<Navigator*>(QStringLiteral("Navigator"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// Widens from the caret to both sides while name characters follow. In "x = total$" with the caret
// at position 7, start goes back to 4 and end on to 10, giving "total$". A caret just behind a
// name still finds it; between two other characters the result is empty.
QString Navigator::nameAtCaret() const {
    const QTextCursor c = m_edit->textCursor();
    const QString line = c.block().text();
    int start = c.positionInBlock(), end = start;
    while (start > 0 && CompilerQuery::isNameChar(line[start - 1]))
        --start;
    while (end < line.size() && CompilerQuery::isNameChar(line[end]))
        ++end;
    return line.mid(start, end - start);
}

// Slots in use that hold source rather than assembly. With this document in slot 3 and others in 0
// and 5 the order is 3, 0, 5, so a name defined in several files resolves to this file first.
QList<int> Navigator::sourceSlots() const {
    QList<int> found;
    int own = -1;
    for (int slot = 0; slot < Documents::SlotCount; ++slot) {
        Editor* e = m_documents.editor(slot);
        if (!e || !m_documents.slotUsed(slot) || e->text()->isAssembly())
            continue;
        if (e->text() == m_edit)
            own = slot;
        else
            found << slot;
    }
    if (own >= 0)
        found.prepend(own);
    return found;
}

// The first outline that knows the name wins, in the order of sourceSlots(). The place is filled
// in only when the result is true.
bool Navigator::findDefinition(const QString& name, Place& where) const {
    if (name.isEmpty())
        return false;
    for (int slot : sourceSlots()) {
        CodeEdit* t = m_documents.editor(slot)->text();
        const LiveCheck* live = LiveCheck::of(t);
        if (!live)
            continue;
        if (const OutlineName* n = live->outline().find(name)) {
            where = {slot, m_documents.editor(slot)->caption(), n->line, lineText(t, n->line)};
            return true;
        }
    }
    return false;
}

bool Navigator::goToDefinition() {
    Place where;
    if (!findDefinition(nameAtCaret(), where))
        return false;
    return ResultList::goTo(m_documents, where.slot, where.file, where.line);
}

QList<Place> Navigator::references(const QString& name) const {
    QList<Place> places;
    // The outline's keys are compared with the name in lower case, so "Total" and "TOTAL" list the
    // same uses.
    const QString key = name.toLower();
    for (int slot : sourceSlots()) {
        CodeEdit* t = m_documents.editor(slot)->text();
        const LiveCheck* live = LiveCheck::of(t);
        if (!live)
            continue;
        for (const OutlineUse& u : live->outline().uses)
            if (u.key == key)
                places.append({slot, m_documents.editor(slot)->caption(), u.line, lineText(t, u.line)});
    }
    return places;
}

// The window is looked up in the frame by its object name and reused, so a new search replaces the
// old list. A name without uses still shows the window, with a count of 0; only an empty name
// gives null.
ResultList* Navigator::findReferences() {
    const QString name = nameAtCaret();
    if (name.isEmpty())
        return nullptr;
    QWidget* frame = m_edit->window();
    auto* w = frame->findChild<ResultList*>(QStringLiteral("References"));
    if (!w)
        w = new ResultList(m_documents, frame, QStringLiteral("References"), QStringLiteral("References"));
    const QList<Place> places = references(name);
    w->setPlaces(places, QStringLiteral("%1: %2 line(s)").arg(name).arg(places.size()));
    w->show();
    w->raise();
    return w;
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers are compared as a whole below, so the keypad flag is taken out first;
        // otherwise it would make the comparison fail.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F12 && mods == Qt::NoModifier) {
            // The key is consumed even when no definition was found, so the editor does not get it
            // as well.
            goToDefinition();
            return true;
        }
        if (key->key() == Qt::Key_F12 && mods == Qt::ShiftModifier) {
            findReferences();
            return true;
        }
        if (key->key() == Qt::Key_F && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            FindInFiles::show(m_documents, m_edit->window());
            return true;
        }
    }
    if (watched == m_edit->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            // The caret has to move before the lookup, because goToDefinition() reads the name at
            // the caret and not at the mouse.
            m_edit->setTextCursor(m_edit->cursorForPosition(mouse->position().toPoint()));
            goToDefinition();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
