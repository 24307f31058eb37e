#pragma once
// Errors while typing: a while after the last change of a source document
// (Delay ms) its text is written into a private temporary directory and the
// compiler's outline of it is asked for in the background. A newer change
// cancels the check under way. The first error's line is marked in the text
// (a red wavy underline on a tinted line), its number and message go to the
// frame's status bar and are the tooltip of that line; a clean check takes
// the mark away. The latest outline also serves completion, the jumps to
// definitions and folding; below an error it keeps what the outline before
// knew there (the compiler stops at the error), so a name or a fold further
// down does not vanish while a line is being typed. Assembly documents are
// not checked. A source document of the open project is checked with the
// project's other files (Assist/projectcheck), which hands each document its
// part of the answer.
#include "Assist/compilerquery.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class CodeEdit;
class Documents;
class QProcess;
class QTemporaryDir;

class LiveCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int Delay = 200;

    // documents: the table whose project the document may belong to (none:
    // always checked alone).
    explicit LiveCheck(CodeEdit* edit, Documents* documents = nullptr);
    ~LiveCheck() override;

    const Outline& outline() const { return m_outline; }
    int errorLine() const { return m_outline.errorLine; }
    // "Error 6: Object not defined", empty without an error.
    QString errorText() const;
    // Whether an outline of the text as it stands has arrived.
    bool upToDate() const { return m_answered == m_generation; }
    // Starts the check at once (the timer does it otherwise).
    void checkNow();
    // Counts the changes of the text.
    int generation() const { return m_generation; }
    // The answer of a check of the project for this document: its part of
    // the outline, the line below which the outline before is kept (-1:
    // none, 0: all of it), the change and the lines of the text it was
    // given, and the status bar's text for the project's error ("" when
    // there is none). Passed over when the text has changed since.
    void takeAnswer(Outline fresh, int keptFrom, int generation, int lines, const QString& status);
    // The error of the last check in the status bar, when this document is
    // the one being worked on.
    void showStatus();

    static LiveCheck* of(CodeEdit* edit);

signals:
    void outlineChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void finished(QProcess* process, int generation, int lines);
    void showMark();
    QString statusText() const;
    void answered(const Outline& fresh, int generation, int lines);

    CodeEdit* m_edit;
    Documents* m_documents;
    QTimer m_timer;
    QPointer<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_generation = 0;   // counts the changes of the text
    int m_answered = -1;    // the change the outline belongs to
    Outline m_outline;
    int m_outlineLines = 0; // the lines of the text the outline is of
    bool m_ofProject = false;  // the outline came from a check of the project
    QString m_projectStatus;   // then: the status bar's text for its error
};
