#pragma once
// The error report the build driver leaves in AppDir + "/errfound.log":
// empty (or absent) when there was no error; otherwise the line number as
// the first field of line 1, the message after it (normally line 2) and,
// for projects, the path of the file the error stands in.
#include <QString>

struct ErrorReport {
    bool found = false;  // false: the file is absent or empty
    QString line;        // the first field, blanks around it dropped
    QString message;
    QString file;        // projects only

    // Reads the report; project says whether a third value follows.
    static ErrorReport read(const QString& path, bool project);
    // The same from the file's bytes.
    static ErrorReport parse(const QByteArray& bytes, bool project);
};
