/*
 * Searches texts line by line for a wanted string and hands the matching places to the result list
 * it is built on. The dialog's find reads the two fields, calls the static search and reports the
 * totals. search takes either the open documents or the files under a folder, and for a file that
 * is open it prefers the editor's text to the one on disk.
 */
#include "Assist/findinfiles.h"

#include "Documents/documents.h"
#include "Documents/textfile.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The matching lines of one text.
void searchText(const QString& text, const QString& wanted, int slot, const QString& file,
                QList<Place>& places) {
    // Empty lines are kept in the split, so i + 1 is the line number in the text.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.contains(wanted, Qt::CaseInsensitive))
            places.append({slot, file, i + 1, line});
    }
}
} // namespace

FindInFiles::FindInFiles(Documents& documents, QWidget* frame)
    : ResultList(documents, frame, QStringLiteral("FindInFiles"), QStringLiteral("Find in Files")),
      m_documents(documents), m_text(new QLineEdit(this)), m_folder(new QLineEdit(this)),
      m_find(new QPushButton(QStringLiteral("&Find"), this)) {
    m_text->setObjectName(QStringLiteral("text"));
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setPlaceholderText(QStringLiteral("(the open documents)"));
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Find &what:"), m_text);
    form->addRow(QStringLiteral("In f&older:"), m_folder);
    form->addRow(QString(), m_find);
    // Index 0 puts the form above what the base class has already laid out.
    layout()->insertLayout(0, form);
    connect(m_find, &QPushButton::clicked, this, &FindInFiles::find);
    connect(m_text, &QLineEdit::returnPressed, this, &FindInFiles::find);
}

QList<Place> FindInFiles::search(Documents& documents, const QString& text, const QString& folder) {
    QList<Place> places;
    // Every line contains the empty string, so without this return an empty search would list all
    // lines.
    if (text.isEmpty())
        return places;
    if (folder.isEmpty()) {
        for (int slot = 0; slot < Documents::SlotCount; ++slot)
            if (Editor* e = documents.editor(slot); e && documents.slotUsed(slot))
                searchText(e->text()->crlfText(), text, slot, e->caption(), places);
        return places;
    }
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.bas"), QStringLiteral("*.asm"), QStringLiteral("*.inc")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The directory iterator promises no order; sorting keeps the results the same from one search
    // to the next.
    files.sort();
    for (const QString& file : files) {
        // A negative slot means the file is not open. It is then read from disk, and the slot is
        // passed on with its places as it is.
        const int slot = documents.slotOfFile(file);
        QString content, error;
        if (slot >= 0)
            content = documents.editor(slot)->text()->crlfText();
        else if (!TextFile::read(file, content, error))
            continue;
        searchText(content, text, slot, QFileInfo(file).absoluteFilePath(), places);
    }
    return places;
}

void FindInFiles::find() {
    // Only the folder is trimmed; spaces around the wanted text are part of the search.
    const QList<Place> found = search(m_documents, m_text->text(), m_folder->text().trimmed());
    // A set, because a file with several matches gives several places but counts once.
    QSet<QString> files;
    for (const Place& p : found)
        files.insert(p.file);
    setPlaces(found, QStringLiteral("%1 match(es) in %2 file(s)").arg(found.size()).arg(files.size()));
}

FindInFiles* FindInFiles::show(Documents& documents, QWidget* frame) {
    auto* w = frame->findChild<FindInFiles*>(QStringLiteral("FindInFiles"));
    if (!w)
        w = new FindInFiles(documents, frame);
    // The static show of this class hides the inherited one, so the base has to be named.
    w->QDialog::show();
    w->raise();
    w->activateWindow();
    w->m_text->setFocus();
    w->m_text->selectAll();
    return w;
}
