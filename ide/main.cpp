// Ov, the editor of the Orvik kit.
#include "Dialogs/qtdialogservice.h"
#include "Main/mainframe.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvik Studio"));
    QtDialogService dialogs;
    MainFrame frame(dialogs);
    dialogs.setOwner(&frame);
    frame.show();
    return app.exec();
}
