// A benchmark, not a test: times the editor on one large document, under the
// offscreen platform, with the real frame and windows.
//   ov_bench FILE [REPEATS]
// Prints, in milliseconds, the best of REPEATS runs of:
//   open      the Open command on FILE: read, load into a new window, show
//             and lay out (until the event queue is empty)
//   findtext  FindText of a text that first occurs on the last line, from
//             the top, ignoring case (the search window's default) and
//             matching case
//   scansubs  the scan of the whole text for SUB and FUNCTION lines, and the
//             Subs Browser command (scan plus filling its list)
// beside what the toolkit alone takes for the same work (the limit): a bare
// QPlainTextEdit given the text and shown, and QString::indexOf on a copy.
#include "Build/appdir.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/mainframe.h"
#include "SubBrowser/subbrowser.h"
#include "SubBrowser/subscan.h"
#include "scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// The best of n runs of body, in milliseconds; before runs, each run first.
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

void settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ov_bench FILE [REPEATS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ov_bench: cannot read %s\n", argv[1]);
        return 2;
    }
    const QByteArray bytes = file.readAll();
    const int lines = int(bytes.count('\n'));
    // The needle: the last line's text, which occurs nowhere before it.
    QByteArray last = bytes.trimmed();
    last = last.mid(last.lastIndexOf('\n') + 1).trimmed();
    const QString needle = QString::fromLatin1(last);
    if (needle.isEmpty() || bytes.indexOf(last) != bytes.lastIndexOf(last)) {
        std::fprintf(stderr, "ov_bench: the last line of %s must be unique\n", argv[1]);
        return 2;
    }

    QTemporaryDir appDir; // the settings file goes here, not beside the program
    AppDir::setOverride(appDir.path());
    ScriptedDialogs dialogs;
    MainFrame frame(dialogs);
    frame.show();
    settle();
    Documents& docs = frame.documents();

    auto open = [&] {
        dialogs.fileName(path);
        frame.commands().entry(QStringLiteral("open"))->trigger();
        settle();
    };
    auto closeAll = [&] {
        docs.closeAllDocuments();
        settle();
    };
    const double openMs = best(repeats, closeAll, open);
    if (!docs.activeEditor()) {
        std::fprintf(stderr, "ov_bench: the document did not open\n");
        return 1;
    }
    CodeEdit* text = docs.activeEditor()->text();
    const QString all = text->crlfText();
    if (all.size() != bytes.size()) {
        std::fprintf(stderr, "ov_bench: the window holds %lld characters, the file %lld\n",
                     (long long)all.size(), (long long)bytes.size());
        return 1;
    }

    auto top = [&] { text->setCrlfSelection(0, 0); };
    bool foundAll = true;
    const double findNoCaseMs = best(repeats, top, [&] { foundAll &= docs.findText(needle, 0); });
    const double findCaseMs = best(repeats, top, [&] { foundAll &= docs.findText(needle, 1); });
    const int foundAt = text->crlfSelectionStart();

    // Where FindText's time goes: taking the text out of the window, and
    // putting the selection at the match.
    const double textMs = best(repeats, nullptr, [&] { (void)text->crlfText(); });
    const double selectMs = best(repeats, top, [&] { text->setCrlfSelection(foundAt, int(needle.size())); });
    int docPos = 0;
    const double positionMs = best(repeats, nullptr, [&] { docPos = text->position(foundAt); });

    SubScan scan;
    const double scanMs = best(repeats, nullptr, [&] { scan.scanSubs(text->crlfText(), path); });
    const double scanOnlyMs = best(repeats, nullptr, [&] { scan.scanSubs(all, path); });
    const double browserMs = best(repeats, nullptr, [&] {
        frame.commands().entry(QStringLiteral("sbrowser"))->trigger();
        settle();
    });
    const int listed = frame.subBrowser() ? frame.subBrowser()->list()->count() : 0;

    // The limits: the toolkit's own editor widget and string search.
    const QString lfText = QString::fromLatin1(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const double bareMs = best(repeats, nullptr, [&] {
        QPlainTextEdit bare;
        bare.setPlainText(lfText);
        bare.show();
        settle();
    });
    qsizetype at = -1;
    const double indexOfMs = best(repeats, nullptr, [&] { at = all.indexOf(needle); });
    const double upperMs = best(repeats, nullptr, [&] { at = all.toUpper().indexOf(needle.toUpper()); });

    std::printf("document: %d lines, %lld bytes, %d SUB lines found\n", lines,
                (long long)bytes.size(), scan.subsFound);
    std::printf("open        %10.1f ms\n", openMs);
    std::printf("findtext    %10.1f ms  ignoring case (found at %d of %lld)\n", findNoCaseMs,
                foundAt, (long long)all.size());
    std::printf("findtext    %10.1f ms  matching case\n", findCaseMs);
    std::printf("            of which taking the text out of the window %.1f ms, selecting the match %.1f ms\n"
                "            (turning its offset into a document position %.1f ms)\n",
                textMs, selectMs, positionMs);
    std::printf("scansubs    %10.1f ms  of the window's text (%.1f ms of a copy already taken)\n",
                scanMs, scanOnlyMs);
    std::printf("subsbrowser %10.1f ms  the Subs Browser command, %d entries listed\n", browserMs,
                listed);
    (void)docPos;
    std::printf("limits: a bare QPlainTextEdit given the text and shown %.1f ms; QString::indexOf\n"
                "        %.1f ms, after QString::toUpper of the text %.1f ms (found at %lld)\n",
                bareMs, indexOfMs, upperMs, (long long)at);
    const QStringList problems = dialogs.problems();
    closeAll();
    if (!foundAll || listed != scan.subsFound + 1 || !problems.isEmpty()) {
        std::fprintf(stderr, "ov_bench: a step did not do its work%s%s\n",
                     problems.isEmpty() ? "" : ": ", qPrintable(problems.join(QLatin1Char(' '))));
        return 1;
    }
    return 0;
}
