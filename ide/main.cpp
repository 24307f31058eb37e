// Ov, the editor of the Orvik kit.
#include "Dialogs/qtdialogservice.h"
#include "Main/mainframe.h"

#include "Documents/documents.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvik Studio"));
    QtDialogService dialogs;
    MainFrame frame(dialogs);
    dialogs.setOwner(&frame);
    frame.show();
    // Files named on the command line open as documents.
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        frame.documents().openPath(QFileInfo(args[i]).absoluteFilePath());
    return app.exec();
}
