#pragma once
// The five user tools: a menu caption, a program and its parameters each,
// kept in AppDir + "/ovstudio.ini" (fifteen lines: name, program and
// parameters of tool 1, then of tools 2 to 5), read at start-up and written
// at shut-down. Owns the Tools menu's entries and the customisation window.
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class Commands;
class CustomizeTools;
class DialogService;
class QWidget;

class Tools : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 5;
    static const QString SettingsName; // "ovstudio.ini"

    Tools(QWidget& frame, Commands& commands, DialogService& dialogs);
    ~Tools() override;

    // Tools are numbered 1 to 5.
    QString name(int n) const { return m_names[n - 1]; }
    QString path(int n) const { return m_paths[n - 1]; }
    QString params(int n) const { return m_params[n - 1]; }
    void setTool(int n, const QString& name, const QString& path, const QString& params);

    static QString settingsPath();
    // Reads the table. Each line is one value, blanks around it dropped. A
    // missing or short file ends the reading where it ends, and the menu is
    // then left as it was.
    void loadSettings();
    // Writes the fifteen lines; tells the user (and returns false) when the
    // file cannot be written.
    bool saveSettings();
    void updateToolsMenu();
    // Starts tool n's program with its parameters and does not wait for it;
    // tells the user, with the program's path, when it cannot be started.
    bool runTool(int n);

    // Menu "Customize tools": holds the frame and shows the window.
    void showCustomize();
    CustomizeTools* customizeWindow();
    void hideWindows();

private:
    QWidget& m_frame;
    Commands& m_commands;
    DialogService& m_dialogs;
    std::array<QString, Count> m_names;
    std::array<QString, Count> m_paths;
    std::array<QString, Count> m_params;
    QPointer<CustomizeTools> m_customize;
};
