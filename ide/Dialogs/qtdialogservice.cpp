/*
 * Carries out the dialog interface with Qt's modal dialogs and the application clipboard. Each
 * dialog asks owner() for its parent just before it opens, so it follows the window in use at that
 * moment. Flags, filters and results are translated on the way: CR LF becomes LF, filter pairs
 * become Qt name filters, and cancelling comes back as an empty string, false or an Answer. The
 * dialog calls block until the user closes the dialog.
 */
#include "Dialogs/qtdialogservice.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

QtDialogService::QtDialogService(QWidget* owner) : m_owner(owner) {}

QWidget* QtDialogService::owner() const {
    // The window the user works in owns the dialog: it comes up above that
    // window, and the focus goes back there when it closes (a search that
    // found nothing returns to the search window, not to the document).
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active->windowType() != Qt::Popup)
        return active;
    // m_owner is a QPointer, so it reads as null once the frame is destroyed; the dialog then
    // opens without a parent.
    return m_owner;
}

DialogService::Answer QtDialogService::message(Icon icon, Buttons buttons,
                                               const QString& title,
                                               const QString& text) {
    QMessageBox box(owner());
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::YesNoToAllCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll |
                               QMessageBox::Cancel);
        break;
    }
    box.setWindowTitle(title);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::NoToAll: return Answer::NoToAll;
    case QMessageBox::Ok: return Answer::Ok;
    // Cancel has no case of its own and arrives here. A YesNo box has no Cancel to report, so any
    // other result counts as No and a caller waiting for Yes does not go ahead.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

QStringList QtDialogService::nameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Parts are taken in pairs, and the bound drops an unpaired tail: "Text|*.txt|" splits into
    // three parts, the last one empty, and gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.isEmpty())
            continue;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // As a wildcard "*.*" asks for a dot in the name; "*" also lets in names without one.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // The name already shows its patterns in parentheses; the dialog reads
        // the patterns from the last parenthesised group, so replace it.
        qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // The test open > 0 keeps a name that is nothing but a parenthesised group from becoming
        // empty. "Text (*.txt)" with the patterns "*.txt;*.log" becomes "Text (*.txt *.log)".
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        result << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

QString QtDialogService::fileName(bool save, const QString& filter, int flags) {
    QFileDialog dialog(owner());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // OpenFlags is 4100, or 0x1004, which holds FileMustExist, so only existing files are
    // accepted. A save must also accept a name that does not exist yet. SaveFlags is 2054, or
    // 0x806, which holds OverwritePrompt, so the confirmation below stays on.
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (flags & FileMustExist ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile));
    if (save && !(flags & OverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = nameFilters(filter);
    dialog.setNameFilters(filters);
    if (filters.size() >= 2)
        dialog.selectNameFilter(filters[1]);
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString QtDialogService::openFileName(const QString& filter, int flags) {
    return fileName(false, filter, flags);
}

QString QtDialogService::saveFileName(const QString& filter, int flags) {
    return fileName(true, filter, flags);
}

bool QtDialogService::chooseFont(QFont& font, int flags) {
    QFontDialog::FontDialogOptions options;
    // FontFlags is 65537, or 0x10001, so bit 0 is set and both kinds of font are asked for; the
    // other bits are not looked at.
    if (flags & 1)
        options |= QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts;
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, font, owner(), QString(), options);
    if (ok)
        font = chosen;
    return ok;
}

bool QtDialogService::chooseColor(QColor& color) {
    QColor chosen = QColorDialog::getColor(color, owner());
    // An invalid colour is how getColor reports a cancel; the caller's colour must stay as it was
    // then.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

QString QtDialogService::clipboardText() {
    return QApplication::clipboard()->text();
}

void QtDialogService::setClipboardText(const QString& text) {
    QApplication::clipboard()->setText(text);
}

void QtDialogService::beep() {
    QApplication::beep();
}
