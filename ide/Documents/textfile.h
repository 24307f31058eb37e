#pragma once
// Documents on disk: 8-bit text, each byte one character (Latin-1 gives every
// byte a character and back), read whole and written whole.
#include <QString>

class TextFile {
public:
    // Reads the whole file into text. On failure returns false and sets
    // error to the reason.
    static bool read(const QString& path, QString& text, QString& error);

    // Writes a document: its text followed by CR LF unless it already ends
    // with CR LF, so an unedited document is written back as it was read.
    static bool writeDocument(const QString& path, const QString& text, QString& error);

    // Writes text exactly as given. The bytes go to a temporary file beside
    // the target that then replaces it, so a failed write leaves the old file.
    static bool writeExact(const QString& path, const QString& text, QString& error);

    // The offset of the first character that an 8-bit file cannot hold
    // (it would be written as "?"), -1 when there is none.
    static qsizetype firstUnencodable(const QString& text);

    // The text of a failure message: the path and the reason on two lines.
    static QString failureText(const QString& what, const QString& path, const QString& error);
};
