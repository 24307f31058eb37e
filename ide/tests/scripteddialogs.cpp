/*
 * Stands in for the user: each dialog is first recorded, then takes the next entry from the front
 * of the queue for its kind. With the queue empty it is noted as unexpected and answered as a
 * cancel, except for an Ok box, which just gets Ok. Open and save share one queue of names.
 * problems() joins the unexpected dialogs with the entries left over, so its list is empty only
 * when the script was used up exactly.
 */
#include "scripteddialogs.h"

#include <cstdio>
#include <cstdlib>

QList<ScriptedDialogs::Call> ScriptedDialogs::messages() const {
    QList<Call> result;
    for (const Call& c : m_calls)
        if (c.kind == QLatin1String("message"))
            result << c;
    return result;
}

void ScriptedDialogs::unexpected(const QString& what) {
    m_unexpected << what;
    // A loop that keeps asking (a dialog shown again after each cancel)
    // would never end: stop the test program instead.
    if (m_unexpected.size() > 50) {
        std::fprintf(stderr, "too many unscripted dialogs, last: %s\n", qPrintable(what));
        std::abort();
    }
}

DialogService::Answer ScriptedDialogs::message(Icon icon, Buttons buttons, const QString& title,
                                               const QString& text) {
    m_calls.append({QStringLiteral("message"), icon, buttons, title, text, 0});
    // An Ok box takes a queued answer too: with one answer meant for a question, an Ok box shown
    // first uses it up, and the question then gets Cancel and is noted as unexpected.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (buttons != Buttons::Ok)
        unexpected(QStringLiteral("message box \"%1\": \"%2\"").arg(title, text));
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

QString ScriptedDialogs::nextFileName(const QString& kind, const QString& filter, int flags) {
    // The filter goes into the text field; icon and buttons are only fillers here.
    m_calls.append({kind, Icon::Information, Buttons::Ok, QString(), filter, flags});
    if (m_fileNames.isEmpty()) {
        unexpected(kind + QStringLiteral(" dialog with filter ") + filter);
        return QString();
    }
    return m_fileNames.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString& filter, int flags) {
    return nextFileName(QStringLiteral("open"), filter, flags);
}

QString ScriptedDialogs::saveFileName(const QString& filter, int flags) {
    return nextFileName(QStringLiteral("save"), filter, flags);
}

bool ScriptedDialogs::chooseFont(QFont& font, int flags) {
    m_calls.append({QStringLiteral("font"), Icon::Information, Buttons::Ok, QString(), QString(), flags});
    if (m_fonts.isEmpty()) {
        unexpected(QStringLiteral("font dialog"));
        return false;
    }
    const std::optional<QFont> f = m_fonts.takeFirst();
    // A queued nullopt is a scripted cancel: font stays as it was and, unlike with an empty queue,
    // nothing is noted as a problem.
    if (!f)
        return false;
    font = *f;
    return true;
}

bool ScriptedDialogs::chooseColor(QColor& color) {
    m_calls.append({QStringLiteral("color"), Icon::Information, Buttons::Ok, QString(), QString(), 0});
    if (m_colors.isEmpty()) {
        unexpected(QStringLiteral("colour dialog"));
        return false;
    }
    const std::optional<QColor> c = m_colors.takeFirst();
    if (!c)
        return false;
    color = *c;
    return true;
}

void ScriptedDialogs::beep() {
    // Kept in the same list as the dialogs, so a test can check the order; it needs no script
    // entry.
    m_calls.append({QStringLiteral("beep"), Icon::Information, Buttons::Ok, QString(), QString(), 0});
}

QStringList ScriptedDialogs::problems() const {
    // Works on a copy, so asking twice gives the same list.
    QStringList p = m_unexpected;
    if (!m_answers.isEmpty())
        p << QStringLiteral("%1 scripted answers not used").arg(m_answers.size());
    if (!m_fileNames.isEmpty())
        p << QStringLiteral("scripted file names not used: ") + m_fileNames.join(QStringLiteral(", "));
    if (!m_fonts.isEmpty())
        p << QStringLiteral("scripted fonts not used");
    if (!m_colors.isEmpty())
        p << QStringLiteral("scripted colours not used");
    return p;
}

void ScriptedDialogs::reset() {
    m_calls.clear();
    m_answers.clear();
    m_fileNames.clear();
    m_fonts.clear();
    m_colors.clear();
    m_unexpected.clear();
    clipboard.clear();
}
