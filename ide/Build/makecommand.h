#pragma once
// The four command lines that start the build driver, as an argument vector:
// the program AppDir + "/make" and its words. Joined by single blanks they
// read exactly as the command line; a word that holds a blank (a path) stays
// one word, and no word can change which program runs.
#include <QString>
#include <QStringList>

class MakeCommand {
public:
    static QString program(const QString& appDir);

    // Run a single document: R is the application directory for an unnamed
    // document and the directory of its file otherwise. With window the
    // driver is asked (by a last word "-window") to show the program in a
    // window that stays open after its end.
    static QStringList runDocument(const QString& appDir, const QString& caption,
                                   bool window = false);
    static QStringList runProject(const QString& appDir, const QString& projectFile,
                                  bool window = false);
    // A run's words for a run under the debugger: the driver builds with
    // debug information and dosvm waits for the debugger on a free port.
    static QStringList debugged(QStringList run);
    // Compile to target, the name typed in the compile window (may be "").
    static QStringList compileDocument(const QString& appDir, const QString& target);
    static QStringList compileProject(const QString& appDir, const QString& projectFile,
                                      const QString& target);

    // The text before the last directory separator, "" when there is none.
    static QString directoryOf(const QString& path);

    // The command line as one text (for messages and tests).
    static QString line(const QString& program, const QStringList& arguments);
};
