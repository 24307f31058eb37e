#pragma once
// The error window: the first error the build driver reported, with its
// file, line and message, and a button that takes the caret to the line.
// Non-modal; the frame stays usable while it is up.
#include <QDialog>

class QLabel;
class QPushButton;

class ShowErrors : public QDialog {
    Q_OBJECT
public:
    static const char* const Hint;

    explicit ShowErrors(QWidget* parent = nullptr);

    void setFileName(const QString& name);   // Label8
    void setLineNumber(const QString& line); // Label4
    void setMessage(const QString& message); // Label5
    QString fileName() const;
    QString lineNumber() const;
    QString message() const;

signals:
    // "Goto Line": the numeric value of the line label and the file label.
    void gotoLineRequested(int line, const QString& fileName);

private:
    QLabel* label(const char* name, const QString& text, const QColor& color = QColor());
    void gotoLine();

    QLabel* m_fileValue;
    QLabel* m_lineValue;
    QLabel* m_messageValue;
};
