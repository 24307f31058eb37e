#pragma once
// The search window: a text to look for, a case switch, Search and Cancel.
// It does not search itself: it asks the frame, which owns the documents.
// Return searches wherever the focus stands in the window; Cancel, Escape
// and the close box hide it, and it is kept for the next opening.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SearchBox : public QDialog {
    Q_OBJECT
public:
    explicit SearchBox(QWidget* parent = nullptr);

    QLineEdit* searchText() const { return m_text; }
    QCheckBox* caseSensitive() const { return m_case; }

signals:
    // Search pressed with a non-empty text; caseFlag is 1 when ticked.
    void searchRequested(const QString& text, int caseFlag);
    // Cancel pressed (or Escape, or the close box): the window is hidden.
    void cancelled();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search();

    QLabel* m_label;
    QLineEdit* m_text;
    QCheckBox* m_case;
    QPushButton* m_search;
    QPushButton* m_cancel;
};
