// Shows the frame with a small project loaded and writes a picture of the
// whole screen to the file named on the command line. Run it under an X
// server (for instance a virtual one) to look at the real windows. With
// "debug" and the kit's bin directory it debugs examples/subs.bas as a
// project instead and takes the picture while the program stands at a
// breakpoint in its SUB (the program's own window beside the frame).
#include "Build/appdir.h"
#include "Debug/debugger.h"
#include "Debug/watchwindow.h"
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
        qWarning("usage: ov_screenshot picture.png [start | debug BINDIR]");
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
    const QByteArray mode = argc >= 3 ? QByteArray(argv[2]) : QByteArray();
    if (mode != "start" && mode != "debug") {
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

    auto grab = [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen->grabWindow(0).save(picture);
        frame.debugger().stop();
        QTimer::singleShot(300, [&app, ok] { app.exit(ok ? 0 : 1); });
    };
    if (mode == "debug" && argc >= 4) {
        // An application directory with the kit's programs in it.
        const QString bin = QString::fromLocal8Bit(argv[3]);
        for (const char* item : {"make", "orvik", "stubit", "dosvm", "include"})
            QFile::link(bin + "/" + item, dir.filePath(item));
        AppDir::setOverride(dir.path());
        const QString subs = dir.filePath("subs.bas");
        QFile::copy(QStringLiteral(ORVIK_SOURCE_DIR "/examples/subs.bas"), subs);
        const QString sp = dir.filePath("subs.ovp");
        write(sp, ("Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n" + subs +
                   "\r\n[Assembly Files]\r\n").toLocal8Bit());
        frame.project().loadProject(sp);
        frame.documents().showDocument(0);
        if (Editor* e = frame.documents().editor(0))
            e->text()->toggleBreakpoint(19);
        frame.debugger().watchWindow()->addName(QStringLiteral("total"));
        int stops = 0;
        QObject::connect(&frame.debugger(), &Debugger::stopped, &frame, [&] {
            // The third pass through the SUB's loop.
            if (++stops < 3)
                return frame.debugger().startOrContinue();
            QTimer::singleShot(1500, grab);
        });
        QTimer::singleShot(500, [&] { frame.debugger().startOrContinue(); });
        QTimer::singleShot(20000, [&] { grab(); });
        return app.exec();
    }
    QTimer::singleShot(800, grab);
    return app.exec();
}
