// The keyboard: access keys of the menus (Alt+F opens File), the shortcuts
// (none used twice, the usual ones work from the text), and the focus in
// the first field of every window each time it opens.
#include "fixture.h"

#include "AddFile/addfile.h"
#include "Build/build.h"
#include "Compile/compilewindow.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Main/commands.h"
#include "Main/mainframe.h"
#include "Project/project.h"
#include "ProjectOptions/projectoptions.h"
#include "ReplaceBox/replacebox.h"
#include "SearchBox/searchbox.h"
#include "Settings/tools.h"
#include "SubBrowser/subbrowser.h"
#include "CustomizeTools/customizetools.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>

using Answer = DialogService::Answer;

namespace {
// The access key of a caption ("Save &As..." gives "a"), "" when none.
QString accessKey(const QString& caption) {
    // The loop stops one character early so that caption[i + 1] stays in range. An empty caption,
    // or a single "&" at its very end, therefore gives no key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption.mid(i + 1, 1).toLower();
        // A doubled "&" is a literal ampersand, so its second half is stepped over too. Without
        // this "A&&B" would give "b"; with it the result is "".
        ++i;
    }
    return QString();
}
} // namespace

// Qt Test runs each private slot once per data row, with init before it and cleanup after it, so
// every row works on a newly started fixture. Dialog answers are queued before the command that
// will ask for them.
class KeyboardTest : public QObject {
    Q_OBJECT
    Fixture f;

    // Searches by object name, not by caption, and gives nullptr when no menu of the bar has that
    // name. Callers use the result unchecked, so the names in the data rows must match exactly.
    QMenu* menuNamed(const QString& name) const {
        for (QAction* a : f.frame->menuBar()->actions())
            if (a->menu() && a->menu()->objectName() == name)
                return a->menu();
        return nullptr;
    }
    void openDocument() {
        f.dialogs.fileName(f.writeFile("k.bas", "PRINT 1\r\nSUB Init\r\nEND SUB\r\n"));
        f.trigger("open");
    }

private slots:
    void init() { f.start(); }
    void cleanup() {
        const QStringList problems = f.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void accessKeysAreUniquePerMenu();
    void altOpensTheMenus_data();
    void altOpensTheMenus();
    void noShortcutIsUsedTwice();
    void usualShortcutsFromTheText_data();
    void usualShortcutsFromTheText();
    void firstFieldHasTheFocusEachOpening_data();
    void firstFieldHasTheFocusEachOpening();
};

// Every entry of the bar and of each menu has an access key of its own
// (the tools, named by the user, excepted).
void KeyboardTest::accessKeysAreUniquePerMenu() {
    QList<QPair<QString, QList<QAction*>>> menus{{"menu bar", f.frame->menuBar()->actions()}};
    // The bar is checked as a menu of its own, then each of its submenus. This relies on every
    // entry of the bar holding a menu.
    for (QAction* a : f.frame->menuBar()->actions())
        menus.append({a->menu()->objectName(), a->menu()->actions()});
    for (const auto& [menu, actions] : menus) {
        // Starts empty for each menu, because the same letter may serve in two different menus.
        // Keys are held in lower case, so "&Save" and "Clo&se" in one menu would clash on "s".
        QHash<QString, QString> used;
        for (QAction* a : actions) {
            if (a->isSeparator() || a->objectName().startsWith("tool("))
                continue;
            const QString key = accessKey(a->text());
            QVERIFY2(!key.isEmpty(), qPrintable(menu + ": " + a->text()));
            QVERIFY2(!used.contains(key),
                     qPrintable(menu + ": " + a->text() + " and " + used.value(key)));
            used.insert(key, a->text());
        }
    }
}

void KeyboardTest::altOpensTheMenus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+F") << int(Qt::Key_F) << "File";
    QTest::newRow("Alt+E") << int(Qt::Key_E) << "editmenu";
    QTest::newRow("Alt+P") << int(Qt::Key_P) << "Project";
    QTest::newRow("Alt+R") << int(Qt::Key_R) << "run";
    QTest::newRow("Alt+T") << int(Qt::Key_T) << "toolsm";
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "options";
    QTest::newRow("Alt+W") << int(Qt::Key_W) << "windowmenu";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << "about";
}

void KeyboardTest::altOpensTheMenus() {
    QFETCH(int, key);
    QFETCH(QString, menu);
    // From the text of a document, where the user types.
    openDocument();
    // Focus arrives through the event loop, so the test waits for it; a key sent earlier might not
    // reach the shortcut handling of an active window.
    QTRY_VERIFY(f.activeText()->hasFocus());
    QTest::keyClick(f.activeText(), Qt::Key(key), Qt::AltModifier);
    QMenu* opened = menuNamed(menu);
    QTRY_VERIFY(opened->isVisible());
    if (menu == "File") {
        // The entry's own key picks it: N for New.
        const int before = f.openCount();
        // Sent to the open menu without Alt, since an open menu takes the bare letter.
        QTest::keyClick(opened, Qt::Key_N);
        QTRY_COMPARE(f.openCount(), before + 1);
        QVERIFY(!opened->isVisible());
    } else {
        // Closes the menu without choosing an entry, so these rows cause no command to run.
        QTest::keyClick(opened, Qt::Key_Escape);
        QTRY_VERIFY(!opened->isVisible());
    }
}

// A key sequence given to two entries would do neither: each is used once,
// and the named ones (F2, F3, F5, Ctrl+S, Ctrl+X, Ctrl+C, Ctrl+F1 to
// Ctrl+F5, and the debugger's F9, F8, F10) keep their entries.
void KeyboardTest::noShortcutIsUsedTwice() {
    QHash<QString, QString> owner;
    // The search is recursive, so it also reaches actions owned by menus and other children of the
    // frame.
    for (QAction* a : f.frame->findChildren<QAction*>()) {
        // All sequences of an action are read, not just its first, so a clash on a second sequence
        // is found as well.
        for (const QKeySequence& k : a->shortcuts()) {
            const QString key = k.toString();
            QVERIFY2(!owner.contains(key),
                     qPrintable(key + ": " + owner.value(key) + " and " + a->objectName()));
            owner.insert(key, a->objectName());
        }
    }
    const QHash<QString, QString> named = {
        {"F2", "sbrowser"},      {"F3", "searchagain"},  {"F5", "runp"},
        {"Ctrl+S", "save"},      {"Ctrl+X", "Cut"},      {"Ctrl+C", "Copy"},
        {"Ctrl+F1", "tool(1)"},  {"Ctrl+F5", "tool(5)"},
        {"F9", "togglebp"},      {"F8", "stepinto"},     {"F10", "stepover"}};
    // value() gives an empty string for a sequence nobody owns, so a shortcut that was dropped
    // fails here just like one that moved to another entry.
    for (auto it = named.begin(); it != named.end(); ++it)
        QCOMPARE(owner.value(it.key()), it.value());
}

void KeyboardTest::usualShortcutsFromTheText_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("effect");
    QTest::newRow("new") << "Ctrl+N" << "two documents";
    QTest::newRow("open") << "Ctrl+O" << "open dialog";
    QTest::newRow("save as") << "Ctrl+Shift+S" << "save dialog";
    QTest::newRow("search") << "Ctrl+F" << "search window";
    QTest::newRow("replace") << "Ctrl+H" << "replace window";
    QTest::newRow("compile") << "Ctrl+F9" << "compile window";
    QTest::newRow("toggle breakpoint") << "F9" << "breakpoint";
}

void KeyboardTest::usualShortcutsFromTheText() {
    QFETCH(QString, keys);
    QFETCH(QString, effect);
    openDocument();
    QTRY_VERIFY(f.activeText()->hasFocus());
    if (effect.endsWith("dialog"))
        f.dialogs.fileName(QString()); // cancelled
    // openDocument left an "open" call in the record. If it stayed, the chain below would report
    // "open dialog" for a key that did something else. The queued file name is not part of that
    // record.
    f.dialogs.clearCalls();
    const QKeySequence seq(keys);
    QTest::keySequence(f.activeText(), seq);
    QString seen;
    // One document is open already, so Ctrl+N brings the count to two. The first condition that
    // holds names the effect.
    if (f.openCount() == 2)
        seen = "two documents";
    else if (!f.dialogs.calls().isEmpty())
        seen = f.dialogs.calls().first().kind + " dialog";
    else if (f.frame->searchBox() && f.frame->searchBox()->isVisible())
        seen = "search window";
    else if (f.frame->replaceBox() && f.frame->replaceBox()->isVisible())
        seen = "replace window";
    else if (f.frame->build().compileWindow()->isVisible())
        seen = "compile window";
    else if (f.activeText()->breakpointLines() == QList<int>{1})
        seen = "breakpoint";
    // When the key did nothing, seen is still empty. Comparing words shows in the failure message
    // what happened instead of the expected effect.
    QCOMPARE(seen, effect);
}

// Each window, opened twice (closed by Escape in between, with the focus
// elsewhere in it): the first field has the focus, so typing goes there.
void KeyboardTest::firstFieldHasTheFocusEachOpening_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("search") << "search";
    QTest::newRow("replace") << "replace";
    QTest::newRow("compile") << "compile";
    QTest::newRow("project options") << "options";
    QTest::newRow("customize tools") << "tools";
    QTest::newRow("add file") << "addfile";
    QTest::newRow("subs browser") << "subs";
}

void KeyboardTest::firstFieldHasTheFocusEachOpening() {
    QFETCH(QString, window);
    openDocument();
    // Both are functions, called anew at each opening, so the widgets are looked up only after the
    // command has run.
    std::function<QWidget*()> open;
    std::function<QWidget*()> first;
    if (window == "search") {
        open = [this] { f.trigger("search"); return f.frame->searchBox(); };
        first = [this] { return f.frame->searchBox()->searchText(); };
    } else if (window == "replace") {
        open = [this] { f.trigger("replace"); return f.frame->replaceBox(); };
        first = [this] { return f.frame->replaceBox()->findText(); };
    } else if (window == "compile") {
        open = [this] { f.trigger("compileprog"); return f.frame->build().compileWindow(); };
        first = [this] { return f.frame->build().compileWindow()->name(); };
    } else if (window == "options") {
        // With no document open, creating a project asks no question, so no answer needs to be
        // queued.
        f.frame->documents().closeAllDocuments();
        f.trigger("nproject");
        // A new project brings up the Addfile window by itself; it is hidden so that it cannot
        // hold the focus.
        f.frame->project().addfileWindow()->hide();
        open = [this] { f.trigger("poptions"); return f.frame->build().optionsWindow(); };
        first = [this] { return f.frame->build().optionsWindow()->tempStringSize(); };
    } else if (window == "tools") {
        open = [this] { f.trigger("addtools"); return f.frame->tools().customizeWindow(); };
        first = [this] { return f.frame->tools().customizeWindow()->number(); };
    } else if (window == "addfile") {
        f.frame->documents().closeAllDocuments();
        open = [this] {
            // Both commands bring up the same window. The first opening finds state 0 and creates
            // the project; the second finds state 1 and uses "addbas", so no second project is
            // started.
            f.trigger(f.frame->projectData().state == 1 ? "addbas" : "nproject");
            return f.frame->project().addfileWindow();
        };
        first = [this] { return f.frame->project().addfileWindow()->list(); };
    } else {
        open = [this] { f.trigger("sbrowser"); return f.frame->subBrowser(); };
        first = [this] { return f.frame->subBrowser()->findChild<QListWidget*>("ListView1"); };
    }
    for (int opening = 1; opening <= 2; ++opening) {
        QWidget* w = open();
        QVERIFY(w && w->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), first());
        // A first field that is not a line edit, such as the list of the Addfile window, gives
        // null here and only has its focus checked.
        if (auto* line = qobject_cast<QLineEdit*>(first())) {
            // Typing replaces what the box held.
            QTest::keyClicks(nullptr, QStringLiteral("x%1").arg(opening));
            // The number tells the openings apart: if the second one found "x1" unselected, the
            // box would now hold both texts instead of just "x2".
            QCOMPARE(line->text(), QStringLiteral("x%1").arg(opening));
        }
        // The focus moves on (as a click on a button moves it) before the
        // window goes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Makes sure Tab really moved the focus. Otherwise the second opening could pass merely
        // because the focus had never left the first field.
        QVERIFY(QApplication::focusWidget() != first());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w->isVisible());
        // The main window must accept input again once the other window is gone.
        QVERIFY(f.frame->isEnabled());
    }
}

// Supplies main() with an application object. The moc include after it is needed because a
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
