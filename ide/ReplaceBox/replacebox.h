#pragma once
// The replace window, beside the search window: a text to find, its
// replacement, a case switch, and Find Next, Replace, Replace All and
// Close. Non-modal, and the frame stays usable while it is up. Like the
// search window it asks the frame, which owns the documents.
#include <QDialog>

class QCheckBox;
class QLineEdit;

class ReplaceBox : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceBox(QWidget* parent = nullptr);

    QLineEdit* findText() const { return m_find; }
    QLineEdit* replacement() const { return m_replace; }
    QCheckBox* caseSensitive() const { return m_case; }

signals:
    // Each with a non-empty text to find; caseFlag is 1 when ticked.
    void findNextRequested(const QString& what, int caseFlag);
    void replaceRequested(const QString& what, const QString& with, int caseFlag);
    void replaceAllRequested(const QString& what, const QString& with, int caseFlag);

private:
    int caseFlag() const;

    QLineEdit* m_find;
    QLineEdit* m_replace;
    QCheckBox* m_case;
};
