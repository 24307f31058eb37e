/*
 * Sets up one document window, keeps its caption in the window title and settles whether it may
 * close. setCaption encodes the caption for Qt's title bar and caption decodes it; each title
 * change after construction picks the colouring anew. The close box and closeByProgram both end in
 * closeEvent, where Documents can refuse.
 */
#include "Editor/editor.h"

#include "Assist/assist.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"

#include <QCloseEvent>
#include <QFontDatabase>

const char* const Editor::TemplateText = "' Orvik Studio v1.00\r\n";
const char* const Editor::TemplateCaption = "Welcome to Orvik Studio";

Editor::Editor(Documents& documents, QWidget* parent)
    : QMdiSubWindow(parent), m_documents(documents), m_text(new CodeEdit(this)),
      m_tag(QString::number(Sentinel)) {
    setObjectName(QStringLiteral("Editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_text);
    setWindowTitle(QString::fromLatin1(TemplateCaption));
    m_text->setFont(templateFont());
    m_text->setCrlfText(QString::fromLatin1(TemplateText));
    resize(560, 380);
    // Files whose name ends in .asm are coloured as assembly.
    connect(this, &QWidget::windowTitleChanged, this, [this] {
        m_text->setAssembly(caption().endsWith(QStringLiteral(".asm"), Qt::CaseInsensitive));
    });
    Assist::attach(*this, documents);
}

namespace {
// Where the title bar shows the unsaved-changes marker.
const QString markerPlace = QStringLiteral("[*]");
} // namespace

// Undoes setCaption: the marker at the end goes first, then doubled ones become single. "a[*]b" is
// held as "a[*][*]b[*]" and comes back unchanged; a title without the marker, such as the template
// caption, is returned as it stands.
QString Editor::caption() const {
    QString title = windowTitle();
    if (title.endsWith(markerPlace)) {
        title.chop(markerPlace.size());
        title.replace(QStringLiteral("[*][*]"), markerPlace);
    }
    return title;
}

void Editor::setCaption(const QString& caption) {
    // "[*]" stands for itself when doubled.
    QString title = caption;
    title.replace(markerPlace, QStringLiteral("[*][*]"));
    setWindowTitle(title + markerPlace);
}

QFont Editor::templateFont() {
    QFont font(QStringLiteral("Terminal"), 9);
    if (!QFontDatabase::hasFamily(QStringLiteral("Terminal"))) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system font brings its own size, so the 9 points are set again.
        font.setPointSize(9);
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

bool Editor::closeByProgram() {
    // Set before close(), which runs closeEvent within the call. A refusal clears it, else the
    // user's next click on the close box would count as the program's.
    m_programClose = true;
    const bool closed = close();
    if (!closed)
        m_programClose = false;
    return closed;
}

void Editor::closeEvent(QCloseEvent* event) {
    if (!m_documents.queryClose(this, !m_programClose)) {
        m_programClose = false;
        event->ignore();
        return;
    }
    // Past the question nothing refuses any more; unload gets the window while it still exists, as
    // WA_DeleteOnClose deletes it after the close.
    m_documents.unload(this);
    QMdiSubWindow::closeEvent(event);
}

void Editor::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    // A window that never got a slot is not a document: it does not stay up.
    if (slot() == Sentinel)
        m_documents.sentinelShown(this);
}
