/*
 * Turns two fixed tables, one for the menu bar and one for the toolbar, into actions and keeps
 * them by name, so that they can be looked up, connected and switched on and off. The constructor
 * makes the actions; buildMenus and buildToolbar merely place them and so come after it. Groups of
 * commands are enabled together, while "save", "searchagain", "delfile" and the tools have rules
 * of their own. A separate shortcut follows the states of "save" and "saveas" to decide what
 * Ctrl+S does.
 */
#include "Main/commands.h"

#include "Main/imagelist.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace {

// The menu bar: menu name, caption, then its entries (name, caption,
// shortcut); a caption "-" is a separator.
struct EntryDef {
    const char* name;
    const char* caption;
    const char* shortcut;
};
struct MenuDef {
    const char* name;
    const char* caption;
    QList<EntryDef> entries;
};

// Captions carry their access keys ("&File": Alt+F); the shortcuts are the
// named ones plus the usual keys for the entries that have none. The
// entries after "Search..." in Edit, "Recent Files" in File and the Window
// menu are the editor's own additions, and so is the Debug menu (which
// takes F9 for its breakpoints: Compile Program moves to Ctrl+F9).
const QList<MenuDef>& menuBarLayout() {
    // Built on the first call and shared by the constructor and buildMenus, so both see the same
    // names. Names are case-sensitive ("Cut" but "paste") and must differ, separators included,
    // hence "bar", "bar2" and so on: makeEntry stores by name, and a repeat would replace the
    // earlier action. The "tool(n)" entries must run from 1 to ToolCount, as updateToolsMenu looks
    // up each of them.
    static const QList<MenuDef> menus = {
        {"File", "&File",
         {{"new", "&New", "Ctrl+N"}, {"open", "&Open", "Ctrl+O"}, {"save", "&Save", "Ctrl+S"},
          {"saveas", "Save &As...", "Ctrl+Shift+S"}, {"recent", "&Recent Files", ""},
          {"bar", "-", ""}, {"exit", "E&xit", "Ctrl+Q"}}},
        {"editmenu", "&Edit",
         {{"Cut", "Cu&t", "Ctrl+X"}, {"Copy", "&Copy", "Ctrl+C"}, {"paste", "&Paste", "Ctrl+V"},
          {"searchagain", "Search &again", "F3"}, {"search", "&Search...", "Ctrl+F"},
          {"replace", "&Replace...", "Ctrl+H"}, {"bar2", "-", ""},
          {"sbrowser", "Su&bs Browser", "F2"}}},
        {"Project", "&Project",
         {{"nproject", "&Create", ""}, {"lproject", "&Load", ""}, {"sproject", "&Save", ""},
          {"saveasproj", "Sa&ve as...", ""}, {"cproject", "Cl&ose", ""}, {"bar4", "-", ""},
          {"addasm", "Add &Assembly File", ""}, {"addbas", "Add &Qb file(bas)", ""},
          {"delfile", "&Del Selected File", ""}, {"bar5", "-", ""},
          {"poptions", "O&ptions...", ""}}},
        {"run", "&Run",
         {{"runp", "&Run Program", "F5"}, {"compileprog", "&Compile Program", "Ctrl+F9"}}},
        {"debugmenu", "&Debug",
         {{"togglebp", "Toggle &Breakpoint", "F9"}, {"debugstart", "&Start/Continue", "Shift+F5"},
          {"stepinto", "Step &Into", "F8"}, {"stepover", "Step &Over", "F10"},
          {"stepout", "Step O&ut", "Shift+F8"}, {"runtocursor", "Run to &Cursor", "F7"},
          {"debugstop", "S&top", "Ctrl+Shift+F5"}, {"bar8", "-", ""},
          {"watchwindow", "&Watch Window", ""}}},
        {"toolsm", "&Tools",
         {{"tool(1)", "Tool 1", "Ctrl+F1"}, {"tool(2)", "Tool 2", "Ctrl+F2"},
          {"tool(3)", "Tool 3", "Ctrl+F3"}, {"tool(4)", "Tool 4", "Ctrl+F4"},
          {"tool(5)", "Tool 5", "Ctrl+F5"}, {"bar7", "-", ""},
          {"addtools", "C&ustomize tools", ""}}},
        {"options", "&Options",
         {{"fontcol", "&Background color", ""}, {"Font", "&Font...", ""}}},
        {"windowmenu", "&Window",
         {{"tile", "&Tile", ""}, {"cascade", "&Cascade", ""},
          {"nextwindow", "Ne&xt", "Ctrl+F6"}, {"prevwindow", "Pre&vious", "Ctrl+Shift+F6"}}},
        {"about", "&About",
         {{"langref", "&Language Reference", "F1"}, {"bar9", "-", ""},
          {"aboutov", "&About...", ""}}},
    };
    return menus;
}

// The toolbar, left to right: key, tooltip, image; an empty key is a
// separator.
struct ButtonDef {
    const char* key;
    const char* tooltip;
    // An ImageList index, which starts at 1; the 0 of a separator is not looked up.
    int image;
};
const QList<ButtonDef>& toolbarLayout() {
    static const QList<ButtonDef> buttons = {
        {"New", "New Program", ImageList::NewFile},
        {"Open", "Open File", ImageList::OpenFile},
        {"Save", "Save File", ImageList::SaveFile},
        {"", "", 0},
        {"Cut", "Cut Selected Text", ImageList::Cut},
        {"Copy", "Copy selected text", ImageList::Copy},
        {"Paste", "Put text from Clipboard", ImageList::Paste},
        {"Search", "Search...", ImageList::Search},
        {"", "", 0},
        {"Run", "Run", ImageList::Run},
    };
    return buttons;
}

// "replace" is the editor's own; it needs a document as search does.
const QStringList documentEntries = {"Copy", "Cut", "paste", "saveas",
                                     "sbrowser", "runp", "compileprog", "replace",
                                     "togglebp", "debugstart", "stepinto", "stepover",
                                     "stepout", "runtocursor", "debugstop"};
// "Search" is a button here, but "search" is not among the entries above: the menu command stays
// on without a document, and the frame answers it with a message.
const QStringList documentButtons = {"Save", "Cut", "Copy", "Paste", "Search", "Run"};
// "nproject" and "lproject" are left out because they must work with no project open; "delfile" is
// left to applyNodeRule.
const QStringList projectEntries = {"sproject", "saveasproj", "cproject",
                                    "addasm", "addbas", "poptions"};
const QString untitled = QStringLiteral("Untitled");

} // namespace

Commands::Commands(QWidget* frame, const ImageList& images)
    : QObject(frame), m_frame(frame), m_images(images) {
    for (const MenuDef& menu : menuBarLayout())
        for (const EntryDef& e : menu.entries)
            makeEntry(QString::fromLatin1(e.name), QString::fromLatin1(e.caption),
                      QString::fromLatin1(e.shortcut));
    // Positions count from 1 and include separators: Cut, after three buttons and a separator,
    // gets index 5, and the separators are named "Toolbar1_4" and "Toolbar1_9".
    int index = 1;
    for (const ButtonDef& b : toolbarLayout()) {
        auto* action = new QAction(m_frame);
        const QString key = QString::fromLatin1(b.key);
        action->setProperty("index", index);
        if (key.isEmpty()) {
            action->setSeparator(true);
            action->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
        } else {
            action->setObjectName(QStringLiteral("Toolbar1_") + key);
            action->setProperty("key", key);
            action->setToolTip(QString::fromLatin1(b.tooltip));
            action->setText(key);
            action->setIcon(m_images.icon(b.image));
            m_buttons.insert(key, action);
            // The key is captured by value, since the local one is gone when the button is
            // pressed.
            connect(action, &QAction::triggered, this, [this, key] { emit buttonClicked(key); });
        }
        m_toolbarOrder.append(action);
        ++index;
    }
    // Recent Files opens a list of its own, filled by the recent-files list.
    m_recent = new QMenu(m_frame);
    m_recent->setObjectName(QStringLiteral("recentmenu"));
    // An action with a menu opens it in place of running, so "recent" becomes a submenu once
    // buildMenus puts it under File.
    entry(QStringLiteral("recent"))->setMenu(m_recent);
    // Ctrl+S while "save" is disabled for an unnamed document: the key is
    // not dropped, the document is saved under a name the user gives (as
    // the toolbar's Save does). Only one of the two is on at a time, so the
    // key is never ambiguous.
    m_saveUnnamed = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), m_frame);
    m_saveUnnamed->setObjectName(QStringLiteral("saveUnnamed"));
    m_saveUnnamed->setEnabled(false);
    connect(m_saveUnnamed, &QShortcut::activated, this, [this] {
        if (entry(QStringLiteral("saveas"))->isEnabled())
            entry(QStringLiteral("saveas"))->trigger();
    });
    // An action emits changed when it is switched, so the shortcut is worked out anew each time
    // either of the two is. Save off and saveas on turns it on; with both off, as after
    // disableDocumentCommands, Ctrl+S does nothing. The connections stand before the design states
    // below, so that switching save off there already reaches the shortcut.
    auto follow = [this] {
        m_saveUnnamed->setEnabled(!entry(QStringLiteral("save"))->isEnabled() &&
                                  entry(QStringLiteral("saveas"))->isEnabled());
    };
    connect(entry(QStringLiteral("save")), &QAction::changed, this, follow);
    connect(entry(QStringLiteral("saveas")), &QAction::changed, this, follow);
    // Design states: these three start disabled before start-up runs.
    entry(QStringLiteral("save"))->setEnabled(false);
    entry(QStringLiteral("searchagain"))->setEnabled(false);
    entry(QStringLiteral("delfile"))->setEnabled(false);
}

// Makes one action, owned by the frame, and files it under its name. A separator gets neither text
// nor shortcut, but it is stored as well, because buildMenus fetches it by name like the others.
QAction* Commands::makeEntry(const QString& name, const QString& caption,
                             const QString& shortcut) {
    auto* action = new QAction(m_frame);
    action->setObjectName(name);
    if (caption == QLatin1String("-")) {
        action->setSeparator(true);
    } else {
        action->setText(caption);
        if (!shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(shortcut));
            action->setShortcutContext(Qt::WindowShortcut);
        }
    }
    // Being added to the frame itself, and not just to a menu, lets the shortcut work anywhere in
    // the window.
    m_frame->addAction(action);
    m_entries.insert(name, action);
    return action;
}

void Commands::buildMenus(QMenuBar* bar) {
    for (const MenuDef& def : menuBarLayout()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        // Kept by name for menu(); the recent-files menu is not in this table, so menu() handles
        // it apart.
        m_menus.insert(menu->objectName(), menu);
        for (const EntryDef& e : def.entries)
            menu->addAction(entry(QString::fromLatin1(e.name)));
    }
}

void Commands::buildToolbar(QToolBar* toolbar) {
    for (QAction* action : m_toolbarOrder)
        toolbar->addAction(action);
}

// Gives null for a name that is not in the layout, and the methods below use the result without a
// test. Every name in their lists must therefore exist in menuBarLayout, in the same case.
QAction* Commands::entry(const QString& name) const {
    return m_entries.value(name);
}

QMenu* Commands::menu(const QString& name) const {
    return name == QLatin1String("recentmenu") ? m_recent : m_menus.value(name);
}

QAction* Commands::button(const QString& key) const {
    return m_buttons.value(key);
}

QStringList Commands::buttonKeys() const {
    QStringList keys;
    // Separators are skipped because they carry no "key" property.
    for (QAction* a : m_toolbarOrder)
        if (!a->isSeparator())
            keys << a->property("key").toString();
    return keys;
}

void Commands::setEnabled(const QStringList& entries, const QStringList& buttons, bool on) {
    for (const QString& name : entries)
        entry(name)->setEnabled(on);
    for (const QString& key : buttons)
        button(key)->setEnabled(on);
}

// Leaves "save" alone, because a document being open does not settle it: the save rules decide by
// the caption.
void Commands::enableDocumentCommands() {
    setEnabled(documentEntries, documentButtons, true);
}

// Takes "save" along, unlike its counterpart, since without a document no caption is left to judge
// by.
void Commands::disableDocumentCommands() {
    setEnabled(documentEntries + QStringList{QStringLiteral("save")}, documentButtons, false);
}

void Commands::enableProjectCommands() {
    setEnabled(projectEntries, {}, true);
}

void Commands::disableProjectCommands() {
    setEnabled(projectEntries, {}, false);
}

// "Untitled" has 8 characters. "Untitled (1)" has 12 and turns save off; the bare word "Untitled"
// is not longer than 8, so here save stays on. The comparison is case-sensitive.
void Commands::applySaveRuleOnActivation(const QString& caption) {
    entry(QStringLiteral("save"))
        ->setEnabled(!(caption.size() > untitled.size() && caption.startsWith(untitled)));
}

// Differs from the activation rule for one caption: "Untitled" alone, with 8 >= 8, turns save off
// here.
void Commands::applySaveRuleOnFocus(const QString& caption) {
    entry(QStringLiteral("save"))
        ->setEnabled(!(caption.size() >= untitled.size() && caption.startsWith(untitled)));
}

void Commands::enableSearchAgain() {
    entry(QStringLiteral("searchagain"))->setEnabled(true);
}

// A key such as "Bas3" has the prefix "Bas" and turns the entry on. An empty key or one shorter
// than three letters matches neither prefix and turns it off.
void Commands::applyNodeRule(const QString& key) {
    const QString prefix = key.left(3);
    entry(QStringLiteral("delfile"))
        ->setEnabled(prefix == QLatin1String("Bas") || prefix == QLatin1String("Asm"));
}

// Goes through all the tool entries whatever the length of names, so a shorter list clears the
// rest: with one name, tool(1) shows it and tool(2) to tool(5) read "No tool". Names past
// ToolCount are ignored.
void Commands::updateToolsMenu(const QStringList& names) {
    for (int n = 1; n <= ToolCount; ++n) {
        QAction* a = entry(QStringLiteral("tool(%1)").arg(n));
        const QString name = n <= names.size() ? names[n - 1] : QString();
        a->setEnabled(!name.isEmpty());
        a->setText(name.isEmpty() ? QStringLiteral("No tool") : name);
    }
}
