/*
 * Builds a form for two numeric build settings and lets them out only after a range check. A click
 * on Set runs problem() over both boxes: a complaint goes out through refused() and leaves the
 * window up, while two good values hide it and go out through setRequested(). The texts travel as
 * typed, so blanks around a number reach the receiver.
 */
#include "ProjectOptions/projectoptions.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ProjectOptions::ProjectOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProjectOptions"));
    setWindowTitle(QStringLiteral("Project Options"));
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
    // Keeps Cancel from taking over as the default button when it gets the focus.
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(m_tempStringSize, 0, 1);
    grid->addWidget(set, 0, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(m_maxObjects, 1, 1);
    grid->addWidget(cancel, 1, 2);

    connect(set, &QPushButton::clicked, this, [this] {
        QLineEdit* bad = nullptr;
        const QString why = problem(bad);
        if (!why.isEmpty()) {
            emit refused(why, bad);
            return;
        }
        const QString size = m_tempStringSize->text();
        const QString max = m_maxObjects->text();
        // Hidden before the signal, so a receiver finds the window already gone.
        hide();
        emit setRequested(size, max);
    });
    connect(cancel, &QPushButton::clicked, this, &ProjectOptions::reject);
    resize(300, 100);
}

namespace {
// A whole number from 1 to highest, blanks around it allowed.
bool wholeNumberIn(const QString& text, qint64 highest) {
    const QString t = text.trimmed();
    // The limit of twelve characters keeps toLongLong() far from overflow. Leading zeros count:
    // 000000000100 passes as 100, one more zero fails.
    if (t.isEmpty() || t.size() > 12)
        return false;
    // Signs, decimal points and inner blanks fail here, as do non-ASCII digits, which isDigit()
    // alone would accept.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    const qint64 v = t.toLongLong();
    return v >= 1 && v <= highest;
}
} // namespace

// The size is checked first, so with both boxes wrong only the size is reported.
QString ProjectOptions::problem(QLineEdit*& bad) const {
    if (!wholeNumberIn(m_tempStringSize->text(), 2147483647)) {
        bad = m_tempStringSize;
        return QStringLiteral("Temp String Size must be a whole number from 1 to 2147483647.");
    }
    if (!wholeNumberIn(m_maxObjects->text(), 32767)) {
        bad = m_maxObjects;
        return QStringLiteral("Max Objects must be a whole number from 1 to 32767.");
    }
    bad = nullptr;
    return QString();
}
