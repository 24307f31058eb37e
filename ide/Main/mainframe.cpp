/*
 * Builds the main window, joins its commands to the objects that carry them out and runs the
 * shut-down. buildFrame makes the parts in order of dependence, routeCommands connects menu,
 * toolbar and tree to them, and startUp sets the state without document or project and reads the
 * stored settings. Most commands are then passed straight on to the documents, the project, the
 * build or the debugger; the search, replace, help and subs windows are made here on first use and
 * kept. closeEvent asks all its questions before it hides or saves anything.
 */
#include "Main/mainframe.h"

#include "AddFile/addfile.h"
#include "Assist/completion.h"
#include "Assist/findinfiles.h"
#include "Assist/navigator.h"
#include "Build/appdir.h"
#include "Build/build.h"
#include "Help/languagehelp.h"
#include "Debug/debugger.h"
#include "Debug/watchwindow.h"
#include "Dialogs/dialogservice.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/projecttree.h"
#include "Main/recentfiles.h"
#include "Main/statusline.h"
#include "Main/windowmenu.h"
#include "Project/filenames.h"
#include "Project/project.h"
#include "ReplaceBox/replacebox.h"
#include "SearchBox/searchbox.h"
#include "Settings/tools.h"
#include "SubBrowser/subbrowser.h"
#include "Shared/framewindows.h"
#include "Shared/twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

const char* const MainFrame::AboutText =
    "Orvik Studio\r\n"
    "Maintained by the Orvik kit developers\r\n"
    "\r\n"
    "Homepage:\r\n"
    "http://orvik.example.org/";

using Icon = DialogService::Icon;
using Buttons = DialogService::Buttons;

MainFrame::MainFrame(DialogService& dialogs, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Orvik Studio [No Project]"));
    // The order matters: routeCommands copies the pointers that buildFrame sets, and startUp uses
    // the tools and the recent list made there.
    buildFrame();
    routeCommands();
    startUp();
    // The function is asked for the document anew at each call, so it follows the active window;
    // with none active it gives null.
    FrameWindows::setDocumentFocus(*this, [this]() -> QWidget* {
        Editor* e = m_documents->activeEditor();
        return e ? e->text() : nullptr;
    });
}

// The focus function goes first because it reads m_documents. The four windows are made without a
// parent, so no parent deletes them; one that was not opened is null, which delete accepts. They
// go while members such as m_images, which the subs browser was given, still exist.
MainFrame::~MainFrame() {
    FrameWindows::setDocumentFocus(*this, nullptr);
    delete m_help;
    delete m_search;
    delete m_replace;
    delete m_subBrowser;
}

void MainFrame::buildFrame() {
    m_commands = new Commands(this, m_images);
    m_commands->buildMenus(menuBar());

    auto* central = new QWidget(this);
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // Picture1 across the top holds the toolbar; its width follows the
    // frame's (see resizeEvent).
    m_picture1 = new QWidget(central);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    // Neither the toolbar nor the project tree is in a layout: resizeEvent and eventFilter set
    // their sizes.
    m_toolbar = new QToolBar(m_picture1);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setMovable(false);
    m_commands->buildToolbar(m_toolbar);
    // Read after buildToolbar, so that the hint allows for the buttons.
    m_picture1->setFixedHeight(m_toolbar->sizeHint().height());
    rows->addWidget(m_picture1);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(2);
    // Picture2 along the left edge holds the project tree.
    m_picture2 = new QWidget(central);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    m_picture2->setFixedWidth(230);
    // The panel's width is fixed but the rows layout changes its height; eventFilter sees that and
    // fits the tree again.
    m_picture2->installEventFilter(this);
    m_tree = new ProjectTree(m_images, m_picture2);
    m_tree->setGeometry(0, 0, 230, 400);
    columns->addWidget(m_picture2);

    m_area = new QMdiArea(central);
    m_area->setObjectName(QStringLiteral("MDIArea"));
    // The frame may be made as short as its menu bar and toolbar.
    m_area->setMinimumSize(1, 1);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The stretch of 1 gives the document area all the width the panel leaves.
    columns->addWidget(m_area, 1);
    rows->addLayout(columns, 1);
    setCentralWidget(central);

    // Each of these takes references to the ones before it: Project needs the documents, Build the
    // project and Debugger the build. Moving one up would dereference a pointer that is not set
    // yet.
    m_documents = new Documents(*m_area, *m_commands, m_dialogs, m_projectData);
    m_documents->setWindowIcon(m_images.icon(ImageList::File));
    m_project = new Project(*this, m_projectData, *m_documents, *m_commands, *m_tree, m_dialogs);
    m_build = new Build(*this, *m_documents, m_projectData, *m_project, m_dialogs);
    m_debugger = new Debugger(*this, *m_documents, *m_build, m_projectData);
    // The menus looked up by name here and for the recent files exist because the commands were
    // made and buildMenus ran at the top.
    m_debugger->setSessionFrame(m_commands->menu(QStringLiteral("debugmenu"))->actions(), {m_picture2});
    m_tools = new Tools(*this, *m_commands, m_dialogs);
    m_status = new StatusLine(*statusBar(), *m_area);
    m_windowMenu = new WindowMenu(*m_commands, *m_area, *m_documents);
    m_recent = new RecentFiles(*m_commands->menu(QStringLiteral("recentmenu")), *m_documents,
                               m_projectData, m_dialogs);
    resize(1000, 700);
}

void MainFrame::routeCommands() {
    auto route = [this](Command command, auto handler) {
        connect(m_commands->entry(command), &QAction::triggered, this, handler);
    };
    using C = Command;
    // Local copies, so that the handlers can capture the bare pointers by value and outlive this
    // call.
    Documents* docs = m_documents;
    Project* proj = m_project;
    route(C::New, [docs] { docs->newUntitled(); });
    route(C::Open, [docs] { docs->openDocument(); });
    route(C::Save, [docs] { docs->saveDocument(); });
    route(C::SaveAs, [docs] { docs->saveDocumentAs(); });
    route(C::Exit, [this] { close(); });
    route(C::Cut, [docs] { docs->cutText(); });
    route(C::Copy, [docs] { docs->copyText(); });
    route(C::Paste, [docs] { docs->pasteText(); });
    route(C::SearchAgain, [this] { searchAgain(); });
    // The check stands before the window, so that without a document the user gets a message in
    // place of a search box with nothing to search.
    route(C::Search, [this] {
        if (requireDocument())
            showSearchWindow();
    });
    route(C::Replace, [this] {
        if (requireDocument())
            showReplaceWindow();
    });
    route(C::SubsBrowser, [this] { showSubsBrowser(); });
    // The helpers of the document being worked on.
    auto text = [docs]() -> CodeEdit* {
        Editor* e = docs->activeEditor();
        return e ? e->text() : nullptr;
    };
    // A document may have no helper of this kind, in which case the command does nothing; the same
    // holds for the references and word completion.
    route(C::GoToDefinition, [text] {
        if (Navigator* n = Navigator::of(text()))
            n->goToDefinition();
    });
    route(C::FindReferences, [text] {
        if (Navigator* n = Navigator::of(text()))
            n->findReferences();
    });
    route(C::FindInFiles, [this] { FindInFiles::show(*m_documents, this); });
    route(C::CompleteWord, [text] {
        if (Completion* c = Completion::of(text()))
            c->open();
    });
    route(C::CreateProject, [proj] { proj->createProject(); });
    route(C::LoadProject, [proj] { proj->loadProjectCommand(); });
    route(C::SaveProject, [proj] { proj->saveProjectCommand(); });
    route(C::SaveProjectAs, [proj] { proj->saveProjectAsCommand(); });
    route(C::CloseProject, [proj] { proj->closeProject(); });
    route(C::AddAssemblyFile, [proj] { proj->showAddFile(Project::Kind::Assembly); });
    route(C::AddSourceFile, [proj] { proj->showAddFile(Project::Kind::Source); });
    route(C::DeleteFile, [proj] { proj->removeProjectFile(); });
    route(C::ProjectOptions, [this] { showProjectOptions(); });
    route(C::RunProgram, [this] { runProgram(); });
    route(C::CompileProgram, [this] { compileProgram(); });
    route(C::ToggleBreakpoint, [this] { m_debugger->toggleBreakpoint(); });
    route(C::StartOrContinue, [this] { m_debugger->startOrContinue(); });
    route(C::StepInto, [this] { m_debugger->stepInto(); });
    route(C::StepOver, [this] { m_debugger->stepOver(); });
    route(C::StepOut, [this] { m_debugger->stepOut(); });
    route(C::RunToCursor, [this] { m_debugger->runToCursor(); });
    route(C::StopDebugging, [this] { m_debugger->stop(); });
    route(C::WatchWindow, [this] { m_debugger->watchWindow()->show(); });
    // Tools are numbered from 1, and each connection keeps its own copy of n.
    for (int n = 1; n <= Commands::ToolCount; ++n)
        connect(m_commands->tool(n), &QAction::triggered, this,
                [this, n] { runTool(n); });
    route(C::CustomizeTools, [this] { customizeTools(); });
    route(C::BackgroundColor, [docs] { docs->applyBackColor(); });
    route(C::Font, [docs] { docs->applyFont(); });
    route(C::About, [this] { aboutBox(); });
    route(C::LanguageReference, [this] { showLanguageHelp(); });

    connect(m_build, &Build::compiled, this, [this](const QString& target) {
        m_status->showMessage(QStringLiteral("Compiled to ") + target);
    });
    // Toolbar buttons arrive as keys through one signal and do not trigger the menu actions, so a
    // command found in both places has two routes to keep in step.
    connect(m_commands, &Commands::buttonClicked, this, &MainFrame::toolbarButtonClick);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] { nodeClick(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { treeDoubleClick(); });
}

void MainFrame::startUp() {
    makeToolbarFlat();
    // The constructor of Commands leaves most entries on. Turning the document commands off here
    // also silences Ctrl+S, whose shortcut needs "saveas" enabled.
    m_commands->disableDocumentCommands();
    m_commands->disableProjectCommands();
    m_tree->showNoProject();
    m_projectData.maxObjects = QStringLiteral("100");
    m_projectData.tempStringSize = QStringLiteral("64000");
    // Gives the tools menu its captions before the stored settings are read; a tool without a name
    // shows as disabled.
    m_commands->updateToolsMenu(m_toolNames);
    m_tools->loadSettings();
    m_recent->load();
}

void MainFrame::makeToolbarFlat() {
    // Buttons without a raised frame until the pointer is over them.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The transparent border has the same width as the one shown under the pointer, so a button
    // does not shift when it lights up.
    m_toolbar->setStyleSheet(QStringLiteral(
        "QToolBar { border: none; } "
        "QToolButton { border: 1px solid transparent; padding: 2px; } "
        "QToolButton:hover { border: 1px solid palette(mid); background: palette(light); }"));
}

void MainFrame::toolbarButtonClick(const QString& key) {
    // A key that stands for no button gives an empty optional and is ignored.
    if (const std::optional<Button> button = Commands::buttonOf(key))
        pressButton(*button);
}

void MainFrame::pressButton(Button button) {
    // There is no default branch, so a compiler with switch warnings can point out a new Button
    // that has no case here.
    switch (button) {
    case Button::Run:
        runProgram();
        break;
    case Button::Search:
        // Skips requireDocument, unlike the menu entry: the Search button is among those switched
        // off when no document is open.
        showSearchWindow();
        break;
    case Button::Copy:
        m_documents->copyText();
        break;
    case Button::Cut:
        m_documents->cutText();
        break;
    case Button::Paste:
        m_documents->pasteText();
        break;
    case Button::New:
        m_documents->newUntitled();
        break;
    case Button::Open:
        m_documents->openDocument();
        break;
    case Button::Save:
        saveButton();
        break;
    }
}

// The button stays on for an unnamed document while the menu's Save is off, so the choice between
// the two ways of saving is made here.
void MainFrame::saveButton() {
    Editor* e = m_documents->activeEditor();
    if (!e)
        return;
    if (FileNames::isUntitled(e->caption()))
        m_documents->saveDocumentAs();
    else
        m_documents->saveDocument();
}

// Tests for a document and tells the user when there is none, so callers just stop on false
// without a message of their own.
bool MainFrame::requireDocument() {
    if (m_documents->anyDocumentOpen())
        return true;
    m_dialogs.message(Icon::Exclamation, Buttons::Ok, QStringLiteral("Error"),
                      QStringLiteral("You must have a window already open"));
    return false;
}

void MainFrame::showSearchWindow() {
    // One window, kept from its first showing: every opening holds the
    // frame until the window goes (Cancel, Escape, the close box), and the
    // keyboard then goes back to the document.
    if (!m_search) {
        m_search = new SearchBox;
        // Connected only when the box is made; doing it at each opening would run every search
        // several times over.
        connect(m_search, &SearchBox::searchRequested, this, [this](const QString& text, int caseFlag) {
            m_commands->enableSearchAgain();
            // Stored before the search runs, so that Search again can repeat it whatever the
            // outcome.
            m_documents->lastSearchText = text;
            m_documents->lastSearchCase = caseFlag;
            m_documents->findText(text, caseFlag);
        });
    }
    // The selected text is what the user wants to find.
    if (!m_search->isVisible())
        if (Editor* e = m_documents->activeEditor()) {
            // Done only while the box is hidden, so a text being typed there is not overwritten. A
            // selection over several lines contains a line feed and is passed over, leaving the
            // previous search text in place.
            const QString selected = e->text()->crlfSelectedText();
            if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
                m_search->searchText()->setText(selected);
        }
    FrameWindows::hold(*this, m_search);
    FrameWindows::present(*this, m_search, m_search->searchText());
}

// Unlike the search window this one does not hold the frame, so it can be called again while the
// box is open; the selection is then taken over all the same.
void MainFrame::showReplaceWindow() {
    if (!m_replace) {
        m_replace = new ReplaceBox;
        connect(m_replace, &ReplaceBox::findNextRequested, this,
                [this](const QString& what, int caseFlag) { m_documents->findText(what, caseFlag); });
        connect(m_replace, &ReplaceBox::replaceRequested, this,
                [this](const QString& what, const QString& with, int caseFlag) {
                    m_documents->replaceText(what, with, caseFlag);
                });
        connect(m_replace, &ReplaceBox::replaceAllRequested, this,
                [this](const QString& what, const QString& with, int caseFlag) {
                    // A count of 0 shows no message.
                    if (const int n = m_documents->replaceAll(what, with, caseFlag))
                        m_status->showMessage(QStringLiteral("%1 replaced").arg(n));
                });
    }
    // A selection within one line is what the user wants to replace.
    if (Editor* e = m_documents->activeEditor()) {
        const QString selected = e->text()->crlfSelectedText();
        if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
            m_replace->findText()->setText(selected);
    }
    FrameWindows::present(*this, m_replace, m_replace->findText());
}

ReplaceBox* MainFrame::replaceBox() const {
    return m_replace;
}

// The text is there to repeat: the menu entry starts disabled and is switched on by the first
// search, which also stores its text.
void MainFrame::searchAgain() {
    if (requireDocument())
        m_documents->findText(m_documents->lastSearchText, m_documents->lastSearchCase);
}

void MainFrame::aboutBox() {
    m_dialogs.message(Icon::Information, Buttons::Ok, QStringLiteral("About..."),
                      QString::fromLatin1(AboutText));
}

void MainFrame::showLanguageHelp() {
    QString word;
    // The word is read from the line at the caret; without a document it stays empty and the
    // reference opens at its start.
    if (Editor* e = m_documents->activeEditor()) {
        const QTextCursor c = e->text()->textCursor();
        word = LanguageHelp::wordAt(c.block().text(), c.positionInBlock());
    }
    if (!m_help)
        m_help = new LanguageHelp;
    // Called at each opening: after a success it returns at once, after a failure it looks for the
    // file again.
    m_help->load(AppDir::path());
    // A window of its own: it may stay open beside the frame; when it goes
    // the keyboard returns to the document.
    FrameWindows::returnFocus(*this, m_help);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
    // For an empty word showKeyword returns false without moving the view, so an already open
    // window would stay at its last entry if it were not sent to the start here.
    if (!m_help->showKeyword(word))
        m_help->browser()->moveCursor(QTextCursor::Start);
}

// Null until the help has been opened once.
LanguageHelp* MainFrame::languageHelp() const {
    return m_help;
}

// Shared by the menu entry and the toolbar's Run button, so both start a program the same way.
void MainFrame::runProgram() { m_build->runProgram(); }
void MainFrame::compileProgram() { m_build->showCompileWindow(); }
void MainFrame::showProjectOptions() { m_build->showProjectOptions(); }
void MainFrame::runTool(int index) { m_tools->runTool(index); }
void MainFrame::customizeTools() { m_tools->showCustomize(); }

void MainFrame::showSubsBrowser() {
    if (!m_subBrowser)
        m_subBrowser = new SubBrowser(*m_documents, m_images);
    // Repeated at each showing, not just when the browser is made.
    FrameWindows::attach(*this, m_subBrowser);
    FrameWindows::returnFocus(*this, m_subBrowser);
    m_subBrowser->showBrowser();
}

// Delete file depends on the node clicked: a key beginning with "Bas" or "Asm" enables it, another
// one disables it.
void MainFrame::nodeClick() {
    m_commands->applyNodeRule(m_tree->selectedKey());
}

void MainFrame::treeDoubleClick() {
    m_project->showEntry(m_tree->selectedKey());
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // A running program is ended first, if the user wants that.
    if (!m_build->askEndRun()) {
        event->ignore();
        return;
    }
    // Anything but Idle counts as a session, so a program halted at a breakpoint is asked about
    // too.
    if (m_debugger->state() != Debugger::State::Idle) {
        if (m_dialogs.message(Icon::Question, Buttons::YesNo, QStringLiteral("Program running"),
                              QStringLiteral("A program is being debugged.\r\n"
                                             "End it and close Orvik Studio ?")) !=
            DialogService::Answer::Yes) {
            event->ignore();
            return;
        }
        // Ended before the documents are asked, so the session is over even when a document then
        // keeps the frame open.
        m_debugger->endSession();
    }
    // Every document is asked first; one the user keeps stops the shut-down.
    if (!m_documents->closeAllDocuments(true)) {
        event->ignore();
        return;
    }
    // From here on nothing can refuse, so hiding windows and writing settings is left until now.
    // The search, replace and help windows are made without a parent and are therefore hidden one
    // by one, each tested first because it may not have been opened.
    m_build->hideWindows();
    m_tools->hideWindows();
    if (m_subBrowser)
        m_subBrowser->hide();
    m_tools->saveSettings();
    m_recent->save();
    if (m_search)
        m_search->hide();
    if (m_replace)
        m_replace->hide();
    if (m_help)
        m_help->hide();
    if (m_project->addfileWindow())
        m_project->addfileWindow()->hide();
    event->accept();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    // The outer size, title bar and borders included, is what the measures in twips below are
    // taken from.
    const QRect outer = frameGeometry();
    m_toolbar->setGeometry(0, 0, std::max(0, outer.width() - twipsToPixels(140)),
                           m_picture1->height());
    // The limit lies above the 1200 twips taken off, so the tree's height stays positive. At 15
    // twips to the pixel, 1200 twips are 80 pixels, and an outer height of 700 gives the tree 620;
    // a frame lower than the limit leaves the tree as it was.
    if (pixelsToTwips(outer.height()) >= 1300)
        m_tree->resize(m_picture2->width(), outer.height() - twipsToPixels(1200));
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Takes over the panel's width and keeps the tree's height, which resizeEvent sets from the
    // frame. The event is not consumed but goes on to the base class.
    if (watched == m_picture2 && event->type() == QEvent::Resize)
        m_tree->resize(m_picture2->width(), m_tree->height());
    return QMainWindow::eventFilter(watched, event);
}

// Null until the search window has first been shown; the same holds for the replace box and the
// subs browser.
SearchBox* MainFrame::searchBox() const {
    return m_search;
}

SubBrowser* MainFrame::subBrowser() const {
    return m_subBrowser;
}
