#pragma once
// What every test of the environment starts from: a shown frame driven
// through its actions, the scripted dialogs, and a scratch directory.
#include "scripteddialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class CodeEdit;
class Editor;
class MainFrame;
class QAction;
class QTreeWidgetItem;

class Fixture {
public:
    ScriptedDialogs dialogs;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<QTemporaryDir> dir;

    void start();
    // Ends the frame; returns the dialogs the script did not foresee.
    QStringList finish();

    QAction* entry(const QString& name) const;   // a menu entry, by name
    QAction* button(const QString& key) const;   // a toolbar button, by key
    // Triggers an entry or button; fails (returns false) when it is disabled.
    bool trigger(const QString& name);
    bool press(const QString& key);
    // Waits until a run or compile the environment started has ended;
    // false when it still runs after a generous time.
    bool waitForBuild();

    Editor* active() const;
    CodeEdit* activeText() const;
    QString caption() const;             // the frame's
    int openCount() const;               // slots in use
    Editor* editorCaptioned(const QString& caption) const;

    QString path(const QString& name) const;
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray readBytes(const QString& path);
    // Types into the active document at the end of its text.
    void typeText(const QString& text);

    // Tree helpers: a node by key, a real click and double-click on it.
    QTreeWidgetItem* node(const QString& key) const;
    void clickNode(const QString& key);
    void doubleClickNode(const QString& key);
};

// Whether the kit's bin directory can run a program (stubit, dosvm and a
// built run-time library); what is missing is added to missing.
bool kitComplete(const QString& bin, QString& missing);

// Everything the program writes to standard output (which the driver and
// the program inherit) while it is alive.
class CapturedOutput {
public:
    explicit CapturedOutput(const QString& path);
    ~CapturedOutput() { restore(); }
    // The lines written, without CR and without the test library's own.
    QStringList lines();

private:
    void restore();
    QString m_path;
    int m_saved = -1;
};
