/*
 * Builds the word lists for the build driver without starting anything. The order of the words
 * counts: mode, source, target and application directory come first, then a run adds "-run" with
 * its directory and perhaps "-window". A compile list stops after the fourth word.
 */
#include "Build/makecommand.h"

#include "Project/filenames.h"

namespace {
const QString tmpSource = QStringLiteral("ov~tmp.bas");
const QString tmpProgram = QStringLiteral("/ov~tmp.exe");
} // namespace

QString MakeCommand::program(const QString& appDir) {
    return appDir + QStringLiteral("/make");
}

namespace {
// Takes the list by value, so the added word goes into a copy and stays last.
QStringList shown(QStringList run, bool window) {
    if (window)
        run << QStringLiteral("-window");
    return run;
}
} // namespace

QStringList MakeCommand::runDocument(const QString& appDir, const QString& caption, bool window) {
    // An untitled caption holds no path to take a directory from.
    const QString root = FileNames::isUntitled(caption) ? appDir : directoryOf(caption);
    return shown({QStringLiteral("-normal"), tmpSource, appDir + tmpProgram, appDir,
                  QStringLiteral("-run"), root},
                 window);
}

QStringList MakeCommand::runProject(const QString& appDir, const QString& projectFile,
                                    bool window) {
    return shown({QStringLiteral("-project"), projectFile, appDir + tmpProgram, appDir,
                  QStringLiteral("-run"), directoryOf(projectFile)},
                 window);
}

// Appends to a finished run list, so these words also follow a "-window" already there.
QStringList MakeCommand::debugged(QStringList run) {
    return run << QStringLiteral("-gdb") << QStringLiteral("0");
}

QStringList MakeCommand::compileDocument(const QString& appDir, const QString& target) {
    return {QStringLiteral("-normal"), tmpSource, target, appDir};
}

QStringList MakeCommand::compileProject(const QString& appDir, const QString& projectFile,
                                        const QString& target) {
    return {QStringLiteral("-project"), projectFile, target, appDir};
}

QString MakeCommand::directoryOf(const QString& path) {
    // Both separators count and the later one wins: "a\b/c.bas" gives "a\b". A file in the root
    // such as "/c.bas" gives "", just as a bare name does.
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')),
                                   path.lastIndexOf(QLatin1Char('/')));
    return sep < 0 ? QString() : path.left(sep);
}

QString MakeCommand::line(const QString& program, const QStringList& arguments) {
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}
