#pragma once
// The project options window: "Temp String Size" and "Max Objects", set
// into the project's build options by "Set". Each showing fills the boxes
// with the project's options. Non-modal; the frame is held disabled while
// it is up.
#include <QDialog>

class QLineEdit;

class ProjectOptions : public QDialog {
    Q_OBJECT
public:
    explicit ProjectOptions(QWidget* parent = nullptr);
    QLineEdit* tempStringSize() const { return m_tempStringSize; } // Text1
    QLineEdit* maxObjects() const { return m_maxObjects; }         // Text2

    // What is wrong with the two texts as options of the compiler ("" when
    // both are whole numbers in its ranges: 1 to 2147483647 for the size,
    // 1 to 32767 for the objects); bad is the box at fault.
    QString problem(QLineEdit*& bad) const;

signals:
    // "Set" with two valid numbers: the two texts as typed; the window is
    // hidden. Cancel, the close box and Escape only hide it.
    void setRequested(const QString& tempStringSize, const QString& maxObjects);
    // "Set" with a value the compiler would refuse: the window stays, with
    // the box at fault to be corrected.
    void refused(const QString& problem, QLineEdit* field);

private:
    QLineEdit* m_tempStringSize;
    QLineEdit* m_maxObjects;
};
