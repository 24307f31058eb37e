#pragma once
// Errors while typing in a project: the source files of the open project
// are checked together, as the build driver compiles them: joined in
// project order (Assist/projectsource) from the documents' texts as they
// stand in the editor, saved or not, into a private temporary directory,
// and the compiler's outline of the whole asked for in the background. The
// answer is split back by file: each document gets the names, blocks and
// uses of its own lines, the document that holds the error line gets the
// mark, and the status bar names the file when the error lies in another
// document than the one being worked on. A change of any of the files
// cancels the check under way. One per document table.
#include "Assist/projectsource.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class CodeEdit;
class Documents;
class Editor;
class QProcess;
class QTemporaryDir;

class ProjectCheck : public QObject {
    Q_OBJECT
public:
    explicit ProjectCheck(Documents& documents);
    ~ProjectCheck() override;

    static ProjectCheck& of(Documents& documents);

    // The texts of the project's source documents, in project order; none
    // while no project is open.
    QList<CodeEdit*> members() const;
    bool covers(const CodeEdit* edit) const;
    // The project's source as a check compiles it now.
    JoinedSource joined() const;
    // Stops the check under way: a text it was given has changed.
    void cancel();
    // Starts a check of the project as it stands (a check under way is
    // dropped).
    void checkNow();
    bool running() const { return !m_process.isNull(); }

private:
    QList<Editor*> editors() const;
    struct Member {
        QPointer<CodeEdit> edit;
        int generation = 0;  // the document's change the check was given
        int lines = 0;       // its lines then
    };
    void finished(QProcess* process, int generation, const QList<Member>& members,
                  const JoinedSource& source);

    Documents& m_documents;
    QPointer<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_generation = 0;  // counts the checks started and cancelled
};
