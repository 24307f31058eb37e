/*
 * Builds the joined text together with a table of where its lines came from, and uses that table
 * to bring outlines back to the lines of one file.
 */
#include "Assist/projectsource.h"

#include "Project/projectfile.h"

JoinedSource JoinedSource::join(const QList<SourcePart>& parts) {
    JoinedSource s;
    for (int f = 0; f < parts.size(); ++f) {
        s.files << parts[f].file;
        const QStringList lines = ProjectFile::lines(parts[f].text);
        for (int i = 0; i < lines.size(); ++i) {
            s.text += lines[i] + QStringLiteral("\r\n");
            s.origins.append({f, i + 1});
        }
    }
    return s;
}

bool JoinedSource::origin(int joined, int& file, int& line) const {
    if (joined < 1 || joined > origins.size())
        return false;
    file = origins[joined - 1].file;
    line = origins[joined - 1].line;
    return true;
}

int JoinedSource::errorFile(const Outline& joined) const {
    int file = -1, line = 0;
    if (joined.errorLine == 0 || !origin(joined.errorLine, file, line))
        return -1;
    return file;
}

Outline JoinedSource::outlineOf(const Outline& joined, int file) const {
    Outline o;
    int f = 0, line = 0, last = 0;
    for (const OutlineName& n : joined.names)
        if (origin(n.line, f, line) && f == file)
            o.names.append({n.kind, n.name, line, n.detail});
    for (const OutlineBlock& b : joined.blocks) {
        int lastFile = -1;
        // Both ends must lie in the file: a block opened in one file and closed in the next
        // appears in neither outline.
        if (origin(b.first, f, line) && f == file && origin(b.last, lastFile, last) && lastFile == file)
            o.blocks.append({b.kind, line, last});
    }
    for (const OutlineUse& u : joined.uses)
        if (origin(u.line, f, line) && f == file)
            o.uses.append({u.key, line});
    if (errorFile(joined) == file && origin(joined.errorLine, f, line)) {
        o.errorLine = line;
        o.errorNumber = joined.errorNumber;
        o.errorMessage = joined.errorMessage;
    }
    return o;
}
