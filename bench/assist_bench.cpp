// A benchmark, not a test: times the editor's helpers that ask the compiler,
// under the offscreen platform, with the real frame and the real compiler.
//   assist_bench ORVIK DIR [REPEATS]
// DIR holds small.bas (1,000 lines), big.bas (100,000 lines) and f01.bas to
// f20.bas (5,000 lines each; f20.bas alone defines "uniquename"). Prints, in
// milliseconds, the best of REPEATS runs of:
//   check       from an edit that puts an error on the last line until the
//               mark is there (the wait after the last key included), for
//               small.bas and big.bas
//   completion  opening the list for one letter in small.bas
//   definition  F12 on a name defined in the last of 20 open files, until
//               the caret stands on its line there
//   findfiles   Find in Files of a text of the last line of f20.bas, over the
//               20 open files and over their folder
#include "Assist/completion.h"
#include "Assist/findinfiles.h"
#include "Assist/livecheck.h"
#include "Assist/navigator.h"
#include "Build/appdir.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {
double best(int n, const std::function<void()>& before, const std::function<void()>& body) {
    double least = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        body();
        least = std::min(least, double(t.nsecsElapsed()) / 1e6);
    }
    return least;
}

// Runs the event loop until done() or 60 s have passed; false on the latter.
bool until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: assist_bench ORVIK DIR [REPEATS]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const int repeats = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    QTemporaryDir appDir;
    if (!QFile::link(QString::fromLocal8Bit(argv[1]), appDir.filePath(QStringLiteral("orvik")))) {
        std::fprintf(stderr, "assist_bench: cannot link the compiler into the application directory\n");
        return 2;
    }
    AppDir::setOverride(appDir.path());
    ScriptedDialogs dialogs;
    MainFrame frame(dialogs);
    frame.show();
    Documents& docs = frame.documents();
    bool ok = true;

    auto openChecked = [&](const QString& name) -> CodeEdit* {
        if (!docs.openPath(dir + QLatin1Char('/') + name))
            return nullptr;
        CodeEdit* t = docs.activeEditor()->text();
        ok &= until([t] { return LiveCheck::of(t)->upToDate(); });
        return t;
    };
    // An error put on the last line, until the mark; then taken away again.
    auto checkTime = [&](CodeEdit* t) {
        LiveCheck* live = LiveCheck::of(t);
        return best(repeats, nullptr, [&] {
            QTextCursor c(t->document());
            c.movePosition(QTextCursor::End);
            c.insertText(QStringLiteral("PRINT missing$"));
            ok &= until([&] { return live->upToDate() && live->errorLine() == t->document()->blockCount(); });
            t->undo();
            ok &= until([&] { return live->upToDate() && live->errorLine() == 0; });
        });
    };
    double checkSmall = 0, checkBig = 0, completion = 0, definition = 0, findOpen = 0, findFolder = 0;
    int listed = 0, found = 0;
    if (CodeEdit* small = openChecked(QStringLiteral("small.bas"))) {
        // The time to the mark includes the time to take the error away, so
        // it is halved: both are one check after the wait.
        checkSmall = checkTime(small) / 2;
        small->moveCursor(QTextCursor::End);
        small->insertPlainText(QStringLiteral("\ns"));
        completion = best(repeats, nullptr, [&] { Completion::of(small)->open(); });
        listed = int(Completion::of(small)->shown().size());
    } else {
        ok = false;
    }
    if (CodeEdit* big = openChecked(QStringLiteral("big.bas")))
        checkBig = checkTime(big) / 2;
    else
        ok = false;
    docs.closeAllDocuments(true);
    dialogs.reset();

    QList<CodeEdit*> project;
    for (int i = 1; i <= 20; ++i)
        if (CodeEdit* t = openChecked(QStringLiteral("f%1.bas").arg(i, 2, 10, QLatin1Char('0'))))
            project << t;
    if (project.size() == 20) {
        CodeEdit* first = project.first();
        docs.showDocument(docs.activeEditor() ? docs.slotOfFile(dir + QStringLiteral("/f01.bas")) : 0);
        QTextCursor c(first->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("' uniquename"));
        definition = best(repeats, [&] {
            docs.showDocument(docs.slotOfFile(dir + QStringLiteral("/f01.bas")));
            first->moveCursor(QTextCursor::End);
        }, [&] { ok &= Navigator::of(first)->goToDefinition(); });
        ok &= docs.activeEditor()->text() == project.last();
        const QString needle = QStringLiteral("uniquename = 1");
        findOpen = best(repeats, nullptr, [&] { found = int(FindInFiles::search(docs, needle, QString()).size()); });
        findFolder = best(repeats, nullptr, [&] { found = int(FindInFiles::search(docs, needle, dir).size()); });
        first->undo();
    } else {
        ok = false;
    }
    std::printf("check       %10.1f ms  1,000 lines, from the edit to the mark (a wait of %d ms included)\n",
                checkSmall, LiveCheck::Delay);
    std::printf("check       %10.1f ms  100,000 lines\n", checkBig);
    std::printf("completion  %10.1f ms  the list for one letter, %d entries\n", completion, listed);
    std::printf("definition  %10.1f ms  F12 to the last of 20 open files\n", definition);
    std::printf("findfiles   %10.1f ms  20 open files of 5,000 lines (%d match)\n", findOpen, found);
    std::printf("findfiles   %10.1f ms  the same files in their folder\n", findFolder);
    docs.closeAllDocuments(true);
    if (!ok || found != 1) {
        std::fprintf(stderr, "assist_bench: a step did not do its work\n");
        return 1;
    }
    return 0;
}
