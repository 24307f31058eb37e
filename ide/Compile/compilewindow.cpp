/*
 * Builds the compile dialog in code and does no work of its own: Browse and Create Exe are passed
 * on as signals, and the owner reads or fills the name box through name(). The window closes
 * itself only on Cancel.
 */
#include "Compile/compilewindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Pairs of a label and its pattern, all divided by "|".
const char* const CompileWindow::ExeFilter =
    "All Files (*.*)|*.*|Executable Files (*.exe)|*.exe";

CompileWindow::CompileWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Compile"));
    setWindowTitle(QStringLiteral("Compile"));
    setModal(false);
    auto* label = new QLabel(QStringLiteral("Name"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    label->setBuddy(m_name);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    browse->setObjectName(QStringLiteral("Command1"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press Browse
    // instead of Create Exe. Cancel is treated the same way below.
    browse->setAutoDefault(false);
    auto* create = new QPushButton(QStringLiteral("Create Exe"), this);
    create->setObjectName(QStringLiteral("Command3"));
    create->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(browse, 0, 3);
    grid->addWidget(create, 1, 2);
    grid->addWidget(cancel, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(browse, &QPushButton::clicked, this, &CompileWindow::browseRequested);
    connect(create, &QPushButton::clicked, this, &CompileWindow::createRequested);
    // reject only hides the dialog, so the typed name is still there when it is shown again.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 100);
}
