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
// not checked.
#include "Assist/compilerquery.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class CodeEdit;
class QProcess;
class QTemporaryDir;

class LiveCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int Delay = 200;

    explicit LiveCheck(CodeEdit* edit);
    ~LiveCheck() override;

    const Outline& outline() const { return m_outline; }
    int errorLine() const { return m_outline.errorLine; }
    // "Error 6: Object not defined", empty without an error.
    QString errorText() const;
    // Whether an outline of the text as it stands has arrived.
    bool upToDate() const { return m_answered == m_generation; }
    // Starts the check at once (the timer does it otherwise).
    void checkNow();

    static LiveCheck* of(CodeEdit* edit);

signals:
    void outlineChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void finished(QProcess* process, int generation, int lines);
    void showMark();
    void showStatus();

    CodeEdit* m_edit;
    QTimer m_timer;
    QPointer<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_generation = 0;   // counts the changes of the text
    int m_answered = -1;    // the change the outline belongs to
    Outline m_outline;
    int m_outlineLines = 0; // the lines of the text the outline is of
};
