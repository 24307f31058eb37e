#pragma once
// The tool customisation window: a tool number (a box and a scroll bar from
// 1 to 5) and the tool's name, program and parameters. "Apply" stores the
// three boxes as the tool's values and the Tools menu shows them at once.
// What was typed for a tool is not dropped: choosing another tool number,
// or "Close", applies it first; Escape and the close box leave it
// unapplied. Each showing fills the boxes with the chosen tool's stored
// values.
#include <QDialog>

class QLineEdit;
class QScrollBar;
class Tools;

class CustomizeTools : public QDialog {
    Q_OBJECT
public:
    explicit CustomizeTools(Tools& tools, QWidget* parent = nullptr);

    QLineEdit* number() const { return m_number; }       // Text1
    QScrollBar* scrollBar() const { return m_scroll; }   // HScroll1
    QLineEdit* toolName() const { return m_name; }       // Text4
    QLineEdit* location() const { return m_location; }   // Text2
    QLineEdit* parameters() const { return m_params; }   // Text3

    // The three boxes show tool n's values.
    void showTool(int n);

signals:
    // "Close": the window is hidden. The close box and Escape only hide it.
    void closeRequested();
    // A tool's values were stored (by Apply, Close or a change of tool).
    void applied();

private:
    void scrolled(int value);
    void numberEdited(const QString& text);
    void apply();
    // Applies the boxes to the tool they show if they were changed.
    void applyPending();

    Tools& m_tools;
    QLineEdit* m_number;
    QScrollBar* m_scroll;
    QLineEdit* m_name;
    QLineEdit* m_location;
    QLineEdit* m_params;
    bool m_fromNumber = false;
    int m_shown = 1; // the tool whose values the boxes show
};
