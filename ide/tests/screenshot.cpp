// Shows the frame with a small project loaded and writes a picture of the
// whole screen to the file named on the command line. Run it under an X
// server (for instance a virtual one) to look at the real windows.
#include "Dialogs/qtdialogservice.h"
#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/mainframe.h"
#include "Main/projecttree.h"
#include "Project/project.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: ov_screenshot picture.png [start]");
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    const QString game = dir.filePath("game.bas");
    const QString io = dir.filePath("io.asm");
    write(game, "' A small game\r\nDIM score AS LONG\r\nscore = 0\r\n"
                "FOR i = 1 TO 10\r\n  PRINT \"Round \" + STR$(i)\r\n  score = score + i\r\nNEXT\r\n"
                "SUB Init\r\n  SCREEN 19 ; graphics mode\r\n  CLS\r\nEND SUB\r\n");
    write(io, "; port helpers\r\nmov dx, 0x3c8\r\nout dx, al\r\nret\r\n");
    const QString ovp = dir.filePath("game.ovp");
    write(ovp, ("Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" + game +
                "\r\n[Assembly Files]\r\n" + io + "\r\n").toLocal8Bit());

    QtDialogService dialogs;
    MainFrame frame(dialogs);
    dialogs.setOwner(&frame);
    frame.resize(1100, 720);
    frame.move(20, 20);
    frame.show();
    // "start" as a second argument shows the frame as it starts.
    if (argc < 3 || QByteArray(argv[2]) != "start") {
        frame.project().loadProject(ovp);
        frame.mdiArea()->tileSubWindows();
        // The source is being edited: its title bar marks the change and
        // the status bar shows the caret's place.
        if (Editor* e = frame.documents().editor(0)) {
            frame.documents().showDocument(0);
            e->text()->setCrlfSelection(16, 0);
            e->text()->insertPlainText(QStringLiteral("' edited\n"));
        }
    }

    QTimer::singleShot(800, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen->grabWindow(0).save(picture);
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
