#pragma once
// A window beside the frame that lists places in files, one a line as
// "file(line): text"; activating a line (double-click or Enter) jumps there.
// The references of a name and the matches of find in files are shown so.
#include <QDialog>
#include <QString>

class Documents;
class QLabel;
class QListWidget;
class QVBoxLayout;

struct Place {
    int slot = -1;      // the document holding it, -1 for a file not open
    QString file;       // the document's caption (its path) or a path
    int line = 0;       // 1-based
    QString text;       // the line's text
};

class ResultList : public QDialog {
    Q_OBJECT
public:
    ResultList(Documents& documents, QWidget* frame, const QString& name, const QString& title);

    void setPlaces(const QList<Place>& places, const QString& heading);
    const QList<Place>& places() const { return m_places; }
    QListWidget* list() const { return m_list; }
    // Jumps to the place of line row of the list.
    void jump(int row);

    // Puts the caret at the start of the line of the document in slot (or of
    // the file, opened first when it is not) and shows the document.
    static bool goTo(Documents& documents, int slot, const QString& file, int line);

protected:
    QVBoxLayout* layout() const { return m_layout; }

private:
    Documents& m_documents;
    QVBoxLayout* m_layout;
    QLabel* m_heading;
    QListWidget* m_list;
    QList<Place> m_places;
};
