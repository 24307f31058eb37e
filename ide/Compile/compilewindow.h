#pragma once
// The compile window: the path of the executable to create, a browse
// button, "Create Exe" and "Cancel". Non-modal; the frame is held disabled
// while it is up (the build module does that). Cancel, the close box and
// Escape hide it.
#include <QDialog>

class QLineEdit;

class CompileWindow : public QDialog {
    Q_OBJECT
public:
    static const char* const ExeFilter;

    explicit CompileWindow(QWidget* parent = nullptr);
    QLineEdit* name() const { return m_name; }

signals:
    void browseRequested();
    void createRequested();

private:
    QLineEdit* m_name;
};
