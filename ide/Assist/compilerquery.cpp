/*
 * Runs the compiler as a child process and turns its tab-separated answers into outlines and word
 * lists. outlineOf and words both go through run, which gives empty text when the process fails,
 * so parsing then yields an empty result and not an error. An outline made from a text with an
 * error can be filled up from an earlier one by keepAfterError, which relies on errorLine having
 * been parsed first.
 */
#include "Assist/compilerquery.h"

#include "Build/appdir.h"

#include <QFileInfo>

#include <algorithm>
#include <QProcess>
#include <QProcessEnvironment>

Outline Outline::parse(const QString& text) {
    Outline o;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Empty fields are kept, so each value stays at its fixed index. split gives at least one
        // field, so f[0] exists even for a line that held only a carriage return.
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString& kind = f[0];
        if (kind == QLatin1String("block") && f.size() >= 4) {
            o.blocks.append({f[1], f[2].toInt(), f[3].toInt()});
        } else if (kind == QLatin1String("use") && f.size() >= 3) {
            o.uses.append({f[1], f[2].toInt()});
        } else if (kind == QLatin1String("error") && f.size() >= 4) {
            o.errorLine = f[1].toInt();
            o.errorNumber = f[2].toInt();
            // The message is the rest of the line, so tabs inside it are put back.
            o.errorMessage = f.mid(3).join(QLatin1Char('\t'));
        } else if (f.size() >= 3) {
            o.names.append({kind, f[1], f[2].toInt(), f.size() >= 4 ? f[3] : QString()});
        }
    }
    return o;
}

void Outline::keepAfterError(const Outline& older, int shift) {
    if (errorLine == 0)
        return;
    for (const OutlineName& n : older.names)
        if (n.line + shift > errorLine && !find(n.name))
            names.append({n.kind, n.name, n.line + shift, n.detail});
    QList<int> firsts;
    for (const OutlineBlock& b : blocks)
        firsts << b.first;
    for (const OutlineBlock& b : older.blocks)
        if (b.first + shift > errorLine && !firsts.contains(b.first + shift))
            blocks.append({b.kind, b.first + shift, b.last + shift});
    // The blocks taken over were appended at the end, so the order by first line has to be
    // restored.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const OutlineBlock& a, const OutlineBlock& b) { return a.first < b.first; });
    for (const OutlineUse& u : older.uses)
        if (u.line + shift > errorLine)
            uses.append({u.key, u.line + shift});
}

// The pointer leads into names, so it holds only until that list is changed.
const OutlineName* Outline::find(const QString& name) const {
    for (const OutlineName& n : names)
        if (n.name.compare(name, Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}

namespace CompilerQuery {
QString program() { return AppDir::path() + QStringLiteral("/orvik"); }

QList<CompilerWord> parseWords(const QString& text) {
    QList<CompilerWord> words;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.trimmed().split(QLatin1Char('\t'));
        if (f.size() == 2)
            words.append({f[0], f[1]});
    }
    return words;
}

namespace {
// Runs the compiler with args and gives its standard output; empty when it
// cannot be run or does not end within waitMs.
QString run(const QStringList& args, const QString& workDir, int waitMs) {
    if (!QFileInfo(program()).isExecutable())
        return {};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!workDir.isEmpty()) {
        env.insert(QStringLiteral("TMPDIR"), workDir);
        p.setWorkingDirectory(workDir);
    }
    p.setProcessEnvironment(env);
    p.start(program(), args);
    // False also comes back when the process could not start. The second wait lets a killed
    // process end before p is destroyed.
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}
} // namespace

const QList<CompilerWord>& words() {
    static QList<CompilerWord> cached;
    static bool asked = false;
    // Only a non-empty answer counts as asked. After a failed run the next call tries again, and
    // may block for up to five seconds.
    if (!asked) {
        cached = parseWords(run({QStringLiteral("-words")}, QString(), 5000));
        asked = !cached.isEmpty();
    }
    return cached;
}

Outline outlineOf(const QString& file, const QString& workDir, int waitMs) {
    return Outline::parse(run({QStringLiteral("-outline"), file}, workDir, waitMs));
}
} // namespace CompilerQuery
