#pragma once
// The environment while a program runs: its event loop goes on (it
// repaints), but every window of it is disabled, so nothing is edited and
// no second run starts; the status bar says that a program runs; the run
// window takes the keyboard when it shows and again whenever a window of
// the environment is activated (a click on the frame brings the run window
// back to the front); no key reaches a window of the environment. At the
// end everything is enabled again and the keyboard goes back to where it
// was before the run.
//
// A debug session locks it differently (beginSession): the frame stays
// usable for the entries and windows the session keeps (the Debug menu,
// the Watch window), every other entry of the frame and the widgets named
// are disabled, the documents are read-only, and the other windows are
// disabled as during a run. The run window is given the keyboard when it
// shows and whenever the program goes on (giveKeyboard), but not taken
// back: the person goes between the held program and the frame.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAction;
class QLabel;
class QPlainTextEdit;
class QWidget;

class RunLock : public QObject {
    Q_OBJECT
public:
    static const QString RunningText;   // the status bar's text during a run
    static const QString CompilingText; // and during a compile

    explicit RunLock(QWidget& frame);
    ~RunLock() override;

    // Locks the environment for a run of the build driver driver; text is
    // what the status bar says meanwhile.
    void begin(qint64 driver, const QString& text = RunningText);
    // What a debug session keeps usable, disables and makes read-only.
    struct Session {
        QList<QAction*> kept;
        QList<QWidget*> keptWindows;  // usable with all their entries
        QList<QWidget*> disabled;
        QList<QPlainTextEdit*> readOnly;
    };
    static const QString DebuggingText;  // the status bar's text during a debug session
    void beginSession(qint64 driver, const Session& session);
    // The program goes on: its window takes the keyboard (a session only).
    void giveKeyboard();
    bool inSession() const { return m_session; }

    // Unlocks it and gives the keyboard back.
    void end();
    bool isLocked() const { return m_locked; }

    // For a question asked during the run (may the program end?): the
    // windows are usable meanwhile; resume() locks them again.
    void suspend();
    void resume();

    // The run window once found (0 before, and off X).
    quint32 runWindow() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showText(const QString& text);
    // All top-level windows shown, but the frame during a session.
    void disableWindows();
    void enableWindows();
    // A session's entries, widgets and documents, and their return.
    void lockFrame(const Session& session);
    void unlockFrame();
    // Looks for the run window until it shows, then gives it the keyboard,
    // and again whenever a window of ours has it.
    void look();
    void bringRunWindowBack();
    // True when id is one of the environment's shown windows.
    bool ownsWindow(quint32 id) const;

    QWidget& m_frame;
    QLabel* m_label = nullptr;
    QList<QPointer<QWidget>> m_disabled;  // the windows (and a session's widgets) this lock disabled
    QList<QPointer<QAction>> m_entries;   // the entries a session disabled
    QList<QPointer<QPlainTextEdit>> m_readOnly;  // the documents a session made read-only
    QPointer<QWidget> m_focus;            // the keyboard's widget before the run
    QTimer m_look;
    qint64 m_driver = 0;
    quint32 m_window = 0;
    bool m_locked = false;
    bool m_suspended = false;
    bool m_session = false;
};
