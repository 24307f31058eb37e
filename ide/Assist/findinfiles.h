#pragma once
// Find in Files: a text (any letter case) searched in every open document —
// a project's files are all open, so this is the project — or, when a
// folder is given, in every source and assembly file (.bas, .asm, .inc)
// under it, the open documents' texts as they stand in the editor. The
// matches are listed by file and line, each a jump.
#include "Assist/resultlist.h"

class QLineEdit;
class QPushButton;

class FindInFiles : public ResultList {
    Q_OBJECT
public:
    FindInFiles(Documents& documents, QWidget* frame);

    static QList<Place> search(Documents& documents, const QString& text, const QString& folder);
    // The frame's window (made on first use), shown with the text field focused.
    static FindInFiles* show(Documents& documents, QWidget* frame);

    QLineEdit* textField() const { return m_text; }
    QLineEdit* folderField() const { return m_folder; }
    void find();

private:
    Documents& m_documents;
    QLineEdit* m_text;
    QLineEdit* m_folder;
    QPushButton* m_find;
};
