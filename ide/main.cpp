// Ov, the editor of the Orvik kit.
#include "Dialogs/qtdialogservice.h"
#include "Main/mainframe.h"

#include "Documents/documents.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {
const char* const Usage =
    "usage: ov [FILE...]\n"
    "Orvik Studio, the editor of the Orvik kit: opens each FILE as a document.\n"
    "  -h, --help   print this text and stop\n"
    "  --           the words after it are file names, also when they begin with -\n";

// True when the command line asks for the usage text (before a "--").
bool helpAsked(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    if (helpAsked(argc, argv)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of the
    // list; another word with a "-" is no file name.
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size() && args[i] != QLatin1String("--"); ++i) {
        if (args[i].startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "ov: unknown option %s\n%s", qPrintable(args[i]), Usage);
            return 2;
        }
    }
    QApplication::setApplicationName(QStringLiteral("Orvik Studio"));
    QtDialogService dialogs;
    MainFrame frame(dialogs);
    dialogs.setOwner(&frame);
    frame.show();
    // Files named on the command line open as documents.
    bool names = false;
    for (int i = 1; i < args.size(); ++i) {
        if (!names && args[i] == QLatin1String("--")) {
            names = true;
            continue;
        }
        frame.documents().openPath(QFileInfo(args[i]).absoluteFilePath());
    }
    return app.exec();
}
