#pragma once
// Every menu entry and toolbar button of the frame: created here, in the
// order, captions and shortcuts of the menu bar, and enabled or disabled
// only here (the command groups, the save rule, search again, delete file
// and the tools menu).
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ImageList;
class QAction;
class QMenu;
class QMenuBar;
class QShortcut;
class QToolBar;
class QWidget;

class Commands : public QObject {
    Q_OBJECT
public:
    static constexpr int ToolCount = 5;

    Commands(QWidget* frame, const ImageList& images);

    // Builds the menu bar and the toolbar from the actions.
    void buildMenus(QMenuBar* bar);
    void buildToolbar(QToolBar* toolbar);

    // A menu entry by its name ("save", "tool(3)", ...) or a toolbar button
    // by its key ("Save", "Run", ...).
    QAction* entry(const QString& name) const;
    QAction* button(const QString& key) const;
    // A menu of the bar by its name ("windowmenu", ...), or "recentmenu",
    // the list under File, Recent Files.
    QMenu* menu(const QString& name) const;
    QStringList buttonKeys() const;

    void enableDocumentCommands();
    void disableDocumentCommands();
    void enableProjectCommands();
    void disableProjectCommands();

    // The save rule: "save" is disabled for a document whose caption begins
    // with "Untitled". Activation asks for more than eight characters,
    // focus for at least eight. Ctrl+S then asks for a name ("Save As...").
    void applySaveRuleOnActivation(const QString& caption);
    void applySaveRuleOnFocus(const QString& caption);

    void enableSearchAgain();
    // Delete file follows the selected tree node: enabled for a file node,
    // whose key begins with "Bas" or "Asm".
    void applyNodeRule(const QString& key);
    // names[n - 1] is tool n's caption; "" shows "No tool", disabled.
    void updateToolsMenu(const QStringList& names);

signals:
    // A toolbar button was pressed; key is the button's key.
    void buttonClicked(const QString& key);

private:
    QAction* makeEntry(const QString& name, const QString& caption,
                       const QString& shortcut = QString());
    void setEnabled(const QStringList& entries, const QStringList& buttons, bool on);

    QWidget* m_frame;
    const ImageList& m_images;
    QHash<QString, QAction*> m_entries;
    QHash<QString, QAction*> m_buttons;
    QHash<QString, QMenu*> m_menus;
    QMenu* m_recent = nullptr;
    QList<QAction*> m_toolbarOrder; // ten actions, separators included
    QShortcut* m_saveUnnamed = nullptr; // Ctrl+S while "save" is disabled
};
