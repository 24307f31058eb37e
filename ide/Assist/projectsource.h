#pragma once
// A project's source as the build driver compiles it: the project's .bas
// files joined in project order into one text, and the way back from a line
// of that text to its file and line. The rules are the driver's own: a file
// is read as lines that end at LF (a CR before the LF is no part of the
// line, a last line without an end is a line, nothing after the last LF is
// one), and every line goes into the joined text followed by CR LF, with
// nothing between the files. Outlines of the joined text are split back
// into one outline per file here.
#include "Assist/compilerquery.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SourcePart {
    QString file;  // the file's name, as the project holds it
    QString text;  // its text, as it would be saved
};

struct JoinedSource {
    struct Origin {
        int file = 0;  // index into files
        int line = 0;  // 1-based, in that file
    };
    QString text;           // every line followed by CR LF
    QStringList files;
    QList<Origin> origins;  // one per line of text

    static JoinedSource join(const QList<SourcePart>& parts);
    // Where line joined (1-based) came from; false when no file holds it.
    bool origin(int joined, int& file, int& line) const;
    // The part of an outline of the joined text that lies in one file, by
    // that file's lines: its names, the blocks that begin and end in it,
    // its uses, and the error when its line is in that file.
    Outline outlineOf(const Outline& joined, int file) const;
    // The file the outline's error stands in, -1 when it has none or its
    // line is in no file.
    int errorFile(const Outline& joined) const;
};
