/*
 * Builds a small dialog with two text boxes and turns a press of Set into one signal carrying both
 * texts. Nothing is checked or stored here, so the boxes are the only state and the receiver
 * decides what the texts mean. Cancel goes through reject(), which sends no setRequested.
 */
#include "ProjectOptions/projectoptions.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ProjectOptions::ProjectOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProjectOptions"));
    setWindowTitle(QStringLiteral("ProjectOptions"));
    setModal(false);
    auto* label1 = new QLabel(QStringLiteral("Temp String Size"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_tempStringSize = new QLineEdit(QStringLiteral("64000"), this);
    m_tempStringSize->setObjectName(QStringLiteral("Text1"));
    label1->setBuddy(m_tempStringSize);
    auto* label2 = new QLabel(QStringLiteral("Max Objects"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_maxObjects = new QLineEdit(QStringLiteral("100"), this);
    m_maxObjects->setObjectName(QStringLiteral("Text2"));
    label2->setBuddy(m_maxObjects);
    auto* set = new QPushButton(QStringLiteral("Set"), this);
    set->setObjectName(QStringLiteral("Command1"));
    set->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    // Keeps Set the default button even while Cancel has the focus.
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_tempStringSize, 0, 1);
    grid->addWidget(set, 0, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(m_maxObjects, 1, 1);
    grid->addWidget(cancel, 1, 2);

    // Both texts are read before hide(), so nothing that runs on hiding can alter what is sent.
    // The size goes first, though the project file stores the maximum first; both are strings, so
    // a swap would still compile.
    connect(set, &QPushButton::clicked, this, [this] {
        const QString size = m_tempStringSize->text();
        const QString max = m_maxObjects->text();
        hide();
        emit setRequested(size, max);
    });
    connect(cancel, &QPushButton::clicked, this, &ProjectOptions::reject);
    resize(300, 100);
}
