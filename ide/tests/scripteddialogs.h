#pragma once
// The dialog service of the tests: every message box and dialog is
// recorded, and answered from a script written by the test. A dialog that
// the script does not expect fails the test at its cleanup.
#include "Dialogs/dialogservice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ScriptedDialogs : public DialogService {
public:
    struct Call {
        QString kind;     // "message", "open", "save", "font", "color", "beep"
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
        QString title;
        QString text;     // the message text, or the file filter
        int flags = 0;
    };

    // Scripts, used in order. A message box without a scripted answer
    // answers Ok (for an Ok box) and is recorded as unexpected otherwise.
    void answer(Answer a) { m_answers.append(a); }
    void fileName(const QString& name) { m_fileNames.append(name); }
    void font(const std::optional<QFont>& f) { m_fonts.append(f); }
    void color(const std::optional<QColor>& c) { m_colors.append(c); }

    const QList<Call>& calls() const { return m_calls; }
    QList<Call> messages() const;
    void clearCalls() { m_calls.clear(); }
    // What the script did not foresee, and what it held that was not used.
    QStringList problems() const;
    void reset();

    QString clipboard;

    Answer message(Icon icon, Buttons buttons, const QString& title, const QString& text) override;
    QString openFileName(const QString& filter, int flags) override;
    QString saveFileName(const QString& filter, int flags) override;
    bool chooseFont(QFont& font, int flags) override;
    bool chooseColor(QColor& color) override;
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString& text) override { clipboard = text; }
    void beep() override;

private:
    QString nextFileName(const QString& kind, const QString& filter, int flags);
    void unexpected(const QString& what);

    QList<Call> m_calls;
    QList<Answer> m_answers;
    QStringList m_fileNames;
    QList<std::optional<QFont>> m_fonts;
    QList<std::optional<QColor>> m_colors;
    QStringList m_unexpected;
};
