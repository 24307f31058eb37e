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

signals:
    // "Set": the two texts as typed; the window is hidden. Cancel, the
    // close box and Escape only hide it.
    void setRequested(const QString& tempStringSize, const QString& maxObjects);

private:
    QLineEdit* m_tempStringSize;
    QLineEdit* m_maxObjects;
};
