#pragma once
// Completion in a source document: the compiler's words (statements,
// functions, the words inside statements) and the names its outline gives
// for the open source documents (SUBs with their parameter text beside,
// labels, variables, constants, arrays). Ctrl+Space opens the list, and so
// do a few letters typed; Tab or Enter takes the entry, Escape closes it.
// Taking an entry replaces the letters before the caret in one undo step.
#include <QObject>
#include <QStringList>

class CodeEdit;
class Documents;
class QCompleter;
class QStandardItemModel;

class Completion : public QObject {
    Q_OBJECT
public:
    // Letters that open the list by themselves.
    static constexpr int AutoLetters = 3;

    Completion(CodeEdit* edit, Documents& documents);

    QCompleter* completer() const { return m_completer; }
    // The word part before the caret (letters, digits, "_" and "$").
    QString prefix() const;
    // Opens the list for the prefix (even an empty one); false when nothing matches.
    bool open();
    // The entries the list shows now.
    QStringList shown() const;

    static Completion* of(CodeEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void afterTyping();
    void accept(const QString& word);

    CodeEdit* m_edit;
    Documents& m_documents;
    QCompleter* m_completer;
    QStandardItemModel* m_model;
};
