#include "Settings/tools.h"

#include "Build/appdir.h"
#include "Dialogs/dialogservice.h"
#include "Documents/textfile.h"
#include "Main/commands.h"
#include "Shared/framewindows.h"
#include "customizetools/customizetools.h"

#include <QLineEdit>
#include <QScrollBar>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

const QString Tools::SettingsName = QStringLiteral("ovstudio.ini");

namespace {
using Icon = DialogService::Icon;
using Buttons = DialogService::Buttons;

QString withoutBlanks(QString value) {
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    while (start < value.size() && blank(value[start]))
        ++start;
    qsizetype end = value.size();
    while (end > start && blank(value[end - 1]))
        --end;
    return value.mid(start, end - start);
}
} // namespace

Tools::Tools(QWidget& frame, Commands& commands, DialogService& dialogs)
    : QObject(&frame), m_frame(frame), m_commands(commands), m_dialogs(dialogs) {}

Tools::~Tools() {
    delete m_customize;
}

void Tools::setTool(int n, const QString& name, const QString& path, const QString& params) {
    if (n < 1 || n > Count)
        return;
    m_names[n - 1] = name;
    m_paths[n - 1] = path;
    m_params[n - 1] = params;
}

QString Tools::settingsPath() {
    return AppDir::file(SettingsName);
}

void Tools::loadSettings() {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromLatin1(file.readAll());
    file.close();
    // Lines end with CR LF; a lone LF or CR ends a line too.
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // the end of the last line opens no line
    qsizetype next = 0;
    for (int n = 0; n < Count; ++n) {
        std::array<QString*, 3> values = {&m_names[n], &m_paths[n], &m_params[n]};
        for (QString* value : values) {
            if (next >= lines.size())
                return;
            *value = withoutBlanks(lines[next++]);
        }
    }
    updateToolsMenu();
}

bool Tools::saveSettings() {
    QString text;
    for (int n = 0; n < Count; ++n)
        for (const QString& value : {m_names[n], m_paths[n], m_params[n]})
            text += value + QStringLiteral("\r\n");
    const QString path = settingsPath();
    QString error;
    if (TextFile::writeExact(path, text, error))
        return true;
    m_dialogs.message(Icon::Stop, Buttons::Ok, QStringLiteral("Settings"),
                      TextFile::failureText(QStringLiteral("Could not save the tools to"), path,
                                            error));
    return false;
}

void Tools::updateToolsMenu() {
    QStringList names;
    for (const QString& name : m_names)
        names << name;
    m_commands.updateToolsMenu(names);
}

bool Tools::runTool(int n) {
    if (n < 1 || n > Count)
        return false;
    const QString program = m_paths[n - 1];
    // The parameters are split into words as a command line is (blanks
    // separate them, double quotes keep blanks inside one); no shell sees them.
    const QStringList arguments = QProcess::splitCommand(m_params[n - 1]);
    QString error;
    // A bare program name is looked for on the search path, as a command
    // line would find it.
    const QString found = program.contains(QLatin1Char('/'))
                              ? program
                              : QStandardPaths::findExecutable(program);
    const QFileInfo info(found.isEmpty() ? program : found);
    if (program.isEmpty())
        error = QStringLiteral("No program is set for this tool.");
    else if (!info.exists())
        error = QStringLiteral("The file does not exist.");
    else if (info.isDir() || !info.isExecutable())
        error = QStringLiteral("The file is not an executable program.");
    else {
        QProcess process;
        process.setProgram(info.filePath());
        process.setArguments(arguments);
        if (process.startDetached())
            return true;
        error = process.errorString();
    }
    m_dialogs.message(Icon::Exclamation, Buttons::Ok, m_names[n - 1],
                      TextFile::failureText(QStringLiteral("Could not start"), program, error));
    return false;
}

CustomizeTools* Tools::customizeWindow() {
    if (!m_customize) {
        m_customize = new CustomizeTools(*this);
        // Hiding the window, by Close or the close box, frees the frame.
        connect(m_customize, &CustomizeTools::closeRequested, this, [this] { updateToolsMenu(); });
        connect(m_customize, &CustomizeTools::applied, this, [this] { updateToolsMenu(); });
    }
    return m_customize;
}

void Tools::showCustomize() {
    CustomizeTools* w = customizeWindow();
    // The boxes show the chosen tool as stored, so that "Apply" (the default
    // button) never empties a tool the user did not touch.
    w->showTool(w->scrollBar()->value());
    FrameWindows::hold(m_frame, w);
    FrameWindows::present(m_frame, w, w->number());
}

void Tools::hideWindows() {
    if (m_customize)
        m_customize->hide();
}
