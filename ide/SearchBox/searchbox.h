#pragma once
// The search window: a text to look for, a case switch, Search and Cancel.
// It does not search itself: it asks the frame, which owns the documents.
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
    // Cancel pressed (or Escape): the window is hidden and kept.
    void cancelled();
    // The close box: the window ends.
    void closedByBox();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void search();

    QLabel* m_label;
    QLineEdit* m_text;
    QCheckBox* m_case;
    QPushButton* m_search;
    QPushButton* m_cancel;
};
