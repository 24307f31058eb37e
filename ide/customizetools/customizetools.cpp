/*
 * Edits the stored tools one at a time, with the number box and the scroll bar kept in step as two
 * ways to pick one. Picking a tool first saves the boxes through applyPending() and only then
 * loads the new tool with showTool(). m_shown tells which tool the boxes belong to, so showTool()
 * must run before the first save, or the boxes, empty after construction, would be stored over
 * tool 1.
 */
#include "customizetools/customizetools.h"

#include "Build/leadingnumber.h"
#include "Settings/tools.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

CustomizeTools::CustomizeTools(Tools& tools, QWidget* parent)
    : QDialog(parent), m_tools(tools) {
    setObjectName(QStringLiteral("customizetools"));
    setWindowTitle(QStringLiteral("Customize Tools"));
    setModal(false);

    m_number = new QLineEdit(QStringLiteral("1"), this);
    m_number->setObjectName(QStringLiteral("Text1"));
    m_number->setMaximumWidth(48);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("HScroll1"));
    m_scroll->setRange(1, Tools::Count);
    m_scroll->setValue(1);
    m_scroll->setPageStep(1);
    m_scroll->setMinimumWidth(80);

    auto* label3 = new QLabel(QStringLiteral("Program Name"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text4"));
    auto* label1 = new QLabel(QStringLiteral("Program Location:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("Text2"));
    auto* label2 = new QLabel(QStringLiteral("Parameters"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_params = new QLineEdit(this);
    m_params->setObjectName(QStringLiteral("Text3"));
    label3->setBuddy(m_name);
    label1->setBuddy(m_location);
    label2->setBuddy(m_params);

    auto* applyButton = new QPushButton(QStringLiteral("Apply"), this);
    applyButton->setObjectName(QStringLiteral("Command2"));
    applyButton->setDefault(true);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("Command1"));
    // Enter still presses Apply while Close has the focus.
    closeButton->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_number);
    top->addWidget(m_scroll);
    top->addStretch(1);
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(label3, 1, 0);
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(label1, 2, 0);
    grid->addWidget(m_location, 2, 1);
    grid->addWidget(label2, 3, 0);
    grid->addWidget(m_params, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(m_scroll, &QScrollBar::valueChanged, this, &CustomizeTools::scrolled);
    connect(m_number, &QLineEdit::textChanged, this, &CustomizeTools::numberEdited);
    connect(applyButton, &QPushButton::clicked, this, &CustomizeTools::apply);
    connect(closeButton, &QPushButton::clicked, this, [this] {
        // Stored before the signal, so a receiver of closeRequested() already finds the new
        // values.
        applyPending();
        emit closeRequested();
        hide();
    });
    resize(420, 170);
}

void CustomizeTools::showTool(int n) {
    m_shown = n;
    m_name->setText(m_tools.name(n));
    m_location->setText(m_tools.path(n));
    m_params->setText(m_tools.params(n));
}

void CustomizeTools::scrolled(int value) {
    // A number typed into the box moves the bar; the box keeps what was typed.
    if (!m_fromNumber)
        m_number->setText(QStringLiteral(" ") + QString::number(value));
    // m_shown still holds the old tool here: when the bar goes from 2 to 3, the typed text is
    // stored in tool 2 before tool 3 is loaded.
    applyPending();
    showTool(value);
}

void CustomizeTools::numberEdited(const QString& text) {
    const int n = leadingNumber(text);
    if (n < 1 || n > Tools::Count)
        return;
    // A changed value makes setValue() run scrolled() at once, and the flag keeps that from
    // rewriting the box during typing. If the bar already stands at n no signal comes, and the
    // calls below do the work.
    m_fromNumber = true;
    m_scroll->setValue(n);
    m_fromNumber = false;
    applyPending();
    showTool(n);
}

// The bar decides the tool, not the number box: after 9 is typed the bar keeps its last value.
// Stores and emits even when nothing changed.
void CustomizeTools::apply() {
    m_tools.setTool(m_scroll->value(), m_name->text(), m_location->text(), m_params->text());
    emit applied();
}

void CustomizeTools::applyPending() {
    const int n = m_shown;
    if (n < 1 || n > Tools::Count)
        return;
    // Unchanged boxes send no applied(), so the repeated call when scrolled() and numberEdited()
    // run each other has no effect.
    if (m_name->text() == m_tools.name(n) && m_location->text() == m_tools.path(n) &&
        m_params->text() == m_tools.params(n))
        return;
    m_tools.setTool(n, m_name->text(), m_location->text(), m_params->text());
    emit applied();
}
