/*
 * Lays out the replace dialog and turns its three action buttons into signals, each carrying the
 * texts and the case flag as they stand at the click. The window keeps no copy of them and learns
 * nothing about the outcome. It stays up after each request, so the user can step through a
 * document with repeated clicks.
 */
#include "ReplaceBox/replacebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ReplaceBox::ReplaceBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReplaceBox"));
    setWindowTitle(QStringLiteral("Replace"));
    setModal(false);
    // The letters after the ampersands (N, P, C, F, R, A) are all different, so each Alt key
    // reaches one control. On the two labels the key moves the focus to the buddy box.
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("findText"));
    findLabel->setBuddy(m_find);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("replaceText"));
    replaceLabel->setBuddy(m_replace);
    m_case = new QCheckBox(QStringLiteral("&Case Sensitive"), this);
    m_case->setObjectName(QStringLiteral("caseSensitive"));

    auto* next = new QPushButton(QStringLiteral("&Find Next"), this);
    next->setObjectName(QStringLiteral("findNext"));
    // Enter in either box finds the next match and changes no text; the other buttons give up
    // auto-default so that focus on them does not move this role.
    next->setDefault(true);
    auto* replace = new QPushButton(QStringLiteral("&Replace"), this);
    replace->setObjectName(QStringLiteral("replace"));
    replace->setAutoDefault(false);
    auto* all = new QPushButton(QStringLiteral("Replace &All"), this);
    all->setObjectName(QStringLiteral("replaceAll"));
    all->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    grid->addWidget(replace, 1, 2);
    grid->addWidget(m_case, 2, 1);
    grid->addWidget(all, 2, 2);
    grid->addWidget(close, 3, 2);
    grid->setColumnStretch(1, 1);

    // Nothing happens while the text to find is empty.
    connect(next, &QPushButton::clicked, this, [this] {
        // Only a truly empty text is refused: a single blank is a valid thing to look for.
        if (!m_find->text().isEmpty())
            emit findNextRequested(m_find->text(), caseFlag());
    });
    connect(replace, &QPushButton::clicked, this, [this] {
        // The replacement may be empty, which asks for the found text to be deleted; only the text
        // to find is tested.
        if (!m_find->text().isEmpty())
            emit replaceRequested(m_find->text(), m_replace->text(), caseFlag());
    });
    connect(all, &QPushButton::clicked, this, [this] {
        if (!m_find->text().isEmpty())
            emit replaceAllRequested(m_find->text(), m_replace->text(), caseFlag());
    });
    // reject() hides the dialog without ending it, so the texts and the tick are still there at
    // the next showing.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(440, 140);
}

int ReplaceBox::caseFlag() const {
    return m_case->isChecked() ? 1 : 0;
}
