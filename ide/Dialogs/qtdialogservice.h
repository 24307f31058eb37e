#pragma once
// The real dialogs: QMessageBox, QFileDialog, QFontDialog, QColorDialog and
// the system clipboard.
#include "Dialogs/dialogservice.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget* owner = nullptr);
    // The frame: the owner of dialogs while no window of the program is active.
    void setOwner(QWidget* owner) { m_owner = owner; }

    Answer message(Icon icon, Buttons buttons, const QString& title,
                   const QString& text) override;
    QString openFileName(const QString& filter, int flags) override;
    QString saveFileName(const QString& filter, int flags) override;
    bool chooseFont(QFont& font, int flags) override;
    bool chooseColor(QColor& color) override;
    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    void beep() override;

    // "All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|" in the file dialog's
    // own form: one "Name (patterns)" entry per pair, "*.*" meaning any file.
    static QStringList nameFilters(const QString& filter);

    // The parent of the next dialog: the window the user works in, or the
    // frame when none of the program's windows is active.
    QWidget* owner() const;

private:
    QString fileName(bool save, const QString& filter, int flags);
    QPointer<QWidget> m_owner;
};
