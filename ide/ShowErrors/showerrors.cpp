/*
 * Shows one error as three label texts and lets the user jump to it. The value labels are the only
 * store: the setters write them, the getters read them back, and the jump takes its line and file
 * from them. A caller therefore sets all three before showing the window, or the texts of the
 * previous error remain.
 */
#include "ShowErrors/showerrors.h"

#include "Build/leadingnumber.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

const char* const ShowErrors::Hint =
    "Remember that some errors can be because there aren't spaces between '=', always use spaces";

ShowErrors::ShowErrors(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowErrors"));
    setWindowTitle(QStringLiteral("Error in Program"));
    setModal(false);

    auto* rows = new QVBoxLayout(this);
    rows->addWidget(label("Label1", QStringLiteral("An Error was found in the Program:")));

    auto* grid = new QGridLayout;
    grid->addWidget(label("Label7", QStringLiteral("File Name:"), QColor(Qt::blue)), 0, 0);
    // The value labels start with their own object names as text, which stays on show until the
    // setters run.
    m_fileValue = label("Label8", QStringLiteral("Label8"));
    grid->addWidget(m_fileValue, 0, 1);
    // This colour is taken from the palette once, at construction, so a later theme change does
    // not reach it.
    grid->addWidget(label("Label2", QStringLiteral("Line Number:"),
                          palette().color(QPalette::Highlight)), 1, 0);
    m_lineValue = label("Label4", QStringLiteral("Label4"));
    grid->addWidget(m_lineValue, 1, 1);
    grid->addWidget(label("Label3", QStringLiteral("Error:"), QColor(0, 128, 0)), 2, 0);
    m_messageValue = label("Label5", QStringLiteral("Label5"));
    // A long message wraps onto more lines instead of widening the window.
    m_messageValue->setWordWrap(true);
    grid->addWidget(m_messageValue, 2, 1);
    grid->setColumnStretch(1, 1);
    rows->addLayout(grid);

    QLabel* hint = label("Label6", QString::fromLatin1(Hint), QColor(Qt::darkGray));
    hint->setWordWrap(true);
    rows->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* gotoButton = new QPushButton(QStringLiteral("Goto Line"), this);
    gotoButton->setObjectName(QStringLiteral("Command1"));
    gotoButton->setDefault(true);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    buttons->addWidget(gotoButton);
    buttons->addWidget(ok);
    rows->addLayout(buttons);

    connect(gotoButton, &QPushButton::clicked, this, &ShowErrors::gotoLine);
    // Ok hides the window directly and emits nothing, so the caret stays where it was.
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    resize(460, 220);
}

// Makes a label owned by the dialog but not yet placed; the caller must add it to a layout. An
// invalid colour, the default argument, leaves the palette's text colour alone.
QLabel* ShowErrors::label(const char* name, const QString& text, const QColor& color) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    // File names and messages come from outside, and QLabel would otherwise guess at rich text: a
    // message with a tag in angle brackets would lose it from view.
    l->setTextFormat(Qt::PlainText);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    return l;
}

void ShowErrors::setFileName(const QString& name) { m_fileValue->setText(name); }
void ShowErrors::setLineNumber(const QString& line) { m_lineValue->setText(line); }
void ShowErrors::setMessage(const QString& message) { m_messageValue->setText(message); }
QString ShowErrors::fileName() const { return m_fileValue->text(); }
QString ShowErrors::lineNumber() const { return m_lineValue->text(); }
QString ShowErrors::message() const { return m_messageValue->text(); }

// The line is kept as text and becomes a number only here. Both values are read before hide(), and
// the signal comes last, so its receivers run with this window already out of the way.
void ShowErrors::gotoLine() {
    const int line = leadingNumber(m_lineValue->text());
    const QString file = m_fileValue->text();
    hide();
    emit gotoLineRequested(line, file);
}
