#pragma once
// A document window: a child of the frame's MDI area holding one Text1.
// It holds the number of its slot in the document table (NoSlot until it
// has one; its tag then reads "26") and its caption, which is its file's
// path or "Untitled (n)".
#include <QMdiSubWindow>
#include <QString>

class CodeEdit;
class Documents;

class Editor : public QMdiSubWindow {
    Q_OBJECT
public:
    // The slot of a window that has none: the font and colour commands make
    // such windows for the free slots, and the template window is one.
    static constexpr int NoSlot = -1;
    // The tag a window without a slot shows (a slot's tag is its number).
    static const char* const NoSlotTag;
    static const char* const TemplateText;
    static const char* const TemplateCaption;

    explicit Editor(Documents& documents, QWidget* parent = nullptr);

    CodeEdit* text() const { return m_text; }
    int slot() const { return m_slot; }
    bool hasSlot() const { return m_slot != NoSlot; }
    void setSlot(int slot) { m_slot = slot; }
    // The slot number in decimal, or NoSlotTag.
    QString tag() const;
    // The title bar shows the caption with a "*" after it while the text
    // has unsaved changes (see setWindowModified).
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // The file the document is: its caption, or "" while it has no slot or
    // no name yet ("Untitled (n)").
    QString path() const;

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
    int m_slot = NoSlot;
    QString m_caption;
    bool m_programClose = false;
};
