#pragma once
// The compile window: the path of the executable to create, a browse
// button, "Create Exe" and "Cancel". Non-modal; the frame is held disabled
// while it is up (the build module does that).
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
    // Cancel pressed: the window is hidden.
    void cancelled();
    // The close box (or Escape): the window is hidden.
    void closedByBox();

public slots:
    void reject() override;

private:
    QLineEdit* m_name;
};
