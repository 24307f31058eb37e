#pragma once
// Go to definition and find references in a source document, from the
// outlines the compiler gave for every open source document (a project's
// files are all open): F12 or Ctrl+click on a name goes to the line of its
// SUB, label, DIM, CONST or first assignment, in whichever document it is;
// Shift+F12 lists every line that uses the name in the References window.
// Ctrl+Shift+F opens the Find in Files window.
#include <QObject>
#include <QString>

class CodeEdit;
class Documents;
class ResultList;
struct Place;

class Navigator : public QObject {
    Q_OBJECT
public:
    Navigator(CodeEdit* edit, Documents& documents);

    // The name at the caret (letters, digits, "_" and "$" on both sides).
    QString nameAtCaret() const;
    // The definition of name: false when no outline knows it.
    bool findDefinition(const QString& name, Place& where) const;
    bool goToDefinition();
    // Every use of the name at the caret, in the References window.
    ResultList* findReferences();
    QList<Place> references(const QString& name) const;

    static Navigator* of(CodeEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<int> sourceSlots() const;  // this document's first

    CodeEdit* m_edit;
    Documents& m_documents;
};
