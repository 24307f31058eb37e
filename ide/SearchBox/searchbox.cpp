/*
 * Collects a search text and a case choice and hands them on as a signal, staying open after a
 * search. The Search button and the Return key both end in search(). Cancel and Escape pass
 * through reject(), the close box through closeEvent(), and both report cancelled().
 */
#include "SearchBox/searchbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SearchBox::SearchBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SearchBox"));
    setWindowTitle(QStringLiteral("Search..."));
    setModal(false);
    m_label = new QLabel(QStringLiteral("Search For:"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_case = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    m_case->setObjectName(QStringLiteral("Check1"));
    m_search = new QPushButton(QStringLiteral("Search"), this);
    m_search->setObjectName(QStringLiteral("Command1"));
    m_search->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    // A button that had the focus does not become the one Return presses.
    m_search->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(m_search, 0, 2);
    layout->addWidget(m_case, 1, 1);
    layout->addWidget(m_cancel, 1, 2);
    m_label->setBuddy(m_text);

    connect(m_search, &QPushButton::clicked, this, &SearchBox::search);
    connect(m_cancel, &QPushButton::clicked, this, &SearchBox::reject);
}

void SearchBox::search() {
    const QString text = m_text->text();
    // An empty box sends nothing. The text is not trimmed, so a single blank counts as a search
    // text.
    if (text.isEmpty())
        return;
    emit searchRequested(text, m_case->isChecked() ? 1 : 0);
}

void SearchBox::reject() {
    // Hides first, so receivers of cancelled() find the window gone.
    QDialog::reject();
    emit cancelled();
}

void SearchBox::closeEvent(QCloseEvent* event) {
    // The base handler is not called: it would run reject(), and cancelled() would go out twice.
    event->accept();
    emit cancelled();
}

void SearchBox::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries KeypadModifier, hence the second test.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            search();
            // Returning here keeps the base class from also clicking the default button, which
            // would search twice.
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
