#pragma once
// Documents on disk: 8-bit text, each byte one character (Latin-1 gives every
// byte a character and back), read whole and written whole. A file that is
// valid UTF-8 with characters beyond ASCII is read as UTF-8 and written so
// again; a file whose lines all end with LF (or all with CR) is written
// with those line ends again.
#include <QString>

// How a file was written, so that saving keeps it.
struct TextFormat {
    bool utf8 = false;                          // else 8-bit
    QString lineEnd = QStringLiteral("\r\n");    // of every line
    bool mixedLineEnds = false;                 // read with several kinds
};

class TextFile {
public:
    using Format = TextFormat;

    // Reads the whole file into text (format: how it is written). On
    // failure returns false and sets error to the reason.
    static bool read(const QString& path, QString& text, QString& error,
                     Format* format = nullptr);
    // The format of a file's bytes, and its text read in that format.
    static Format detect(const QByteArray& bytes);
    static QString decode(const QByteArray& bytes, const Format& format);

    // Writes a document: its text (CR LF line ends) followed by CR LF unless
    // it already ends with CR LF, so an unedited document is written back
    // as it was read; in format's encoding and line ends.
    static bool writeDocument(const QString& path, const QString& text, QString& error,
                              const Format& format = Format());
    // A document's text (CR LF line ends) as the bytes of format.
    static QByteArray encode(const QString& text, const Format& format);

    // Writes text exactly as given. The bytes go to a temporary file beside
    // the target that then replaces it, so a failed write leaves the old file.
    static bool writeExact(const QString& path, const QString& text, QString& error);

    // The offset of the first character that an 8-bit file cannot hold
    // (it would be written as "?"), -1 when there is none.
    static qsizetype firstUnencodable(const QString& text);

    // The text of a failure message: the path and the reason on two lines.
    static QString failureText(const QString& what, const QString& path, const QString& error);
};
