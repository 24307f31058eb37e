#pragma once
// A document window: a child of the frame's MDI area holding one Text1.
// Its tag is the number of its slot in the document table (the sentinel
// "26" until it has one); its caption is its file's path or "Untitled (n)".
#include <QMdiSubWindow>
#include <QString>

class CodeEdit;
class Documents;

class Editor : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int Sentinel = 26;
    static const char* const TemplateText;
    static const char* const TemplateCaption;

    explicit Editor(Documents& documents, QWidget* parent = nullptr);

    CodeEdit* text() const { return m_text; }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    int slot() const { return m_tag.toInt(); }
    // The title bar shows the caption with a "*" after it while the text
    // has unsaved changes (see setWindowModified).
    QString caption() const;
    void setCaption(const QString& caption);

    // Closes the window as the program does (not as the user's close box):
    // a project does not keep it, and unsaved changes are asked about.
    bool closeByProgram();

    // The font every new window starts with: Terminal 9 points, or a
    // fixed-pitch font of that size where Terminal does not exist.
    static QFont templateFont();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Documents& m_documents;
    CodeEdit* m_text;
    QString m_tag;
    bool m_programClose = false;
};
