/*
 * Converts between a file's bytes and a document's text, keeping encoding and line ends across the
 * round trip. Reading takes the whole file, detects a format from its bytes and decodes with it; a
 * caller that wants the file written the same way passes that format back to writeDocument. Both
 * writing methods end in one helper that checks the target, fills a QSaveFile and commits it.
 * Failures come back as false with the reason in error; nothing here talks to the user.
 */
#include "Documents/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// UTF-8 beyond ASCII, of the kind a program of today writes: valid, and its
// two-byte characters are those of Latin-1 (lead byte C2 or C3), or it has
// characters of three or four bytes. A DOS file's box and line characters
// (C4 B3 and the like) would often pass as UTF-8 otherwise.
bool looksLikeUtf8(const QByteArray& bytes) {
    bool any = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int follow = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead == 0xC2 || lead == 0xC3)
            follow = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            follow = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            follow = 3;
        else
            return false;
        // The character's last byte sits at i + follow and must lie inside the array: in 5 bytes,
        // a three-byte character starting at i = 3 would need index 5, so the bytes are not taken
        // as UTF-8.
        if (i + follow >= bytes.size())
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        any = true;
        i += follow + 1;
    }
    // Pure ASCII decodes the same either way and stays 8-bit.
    if (!any)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The loop looks only at lead bytes and continuation bits; the decoder also rejects overlong
    // forms such as E0 80 80. The text itself is not used, but building it is what runs the
    // decoder, so hasError has to come after.
    const QString probe = utf8.decode(bytes);
    return !utf8.hasError();
}
} // namespace

TextFile::Format TextFile::detect(const QByteArray& bytes) {
    Format f;
    f.utf8 = looksLikeUtf8(bytes);
    qsizetype crlf = 0, lf = 0, cr = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // CR followed by LF is one line end and both bytes are consumed. "a\r\nb\n" thus counts
        // one CR LF and one LF, two kinds, and is marked as mixed.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++crlf;
            ++i;
        } else if (bytes[i] == '\n') {
            ++lf;
        } else if (bytes[i] == '\r') {
            ++cr;
        }
    }
    const int kinds = (crlf > 0) + (lf > 0) + (cr > 0);
    f.mixedLineEnds = kinds > 1;
    // Mixed files, and files with no line end at all, keep the default CR LF.
    if (kinds == 1 && lf > 0)
        f.lineEnd = QStringLiteral("\n");
    else if (kinds == 1 && cr > 0)
        f.lineEnd = QStringLiteral("\r");
    return f;
}

QString TextFile::decode(const QByteArray& bytes, const Format& format) {
    return format.utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QByteArray TextFile::encode(const QString& text, const Format& format) {
    QString t = text;
    if (format.lineEnd != QLatin1String("\r\n"))
        t.replace(QStringLiteral("\r\n"), format.lineEnd);
    return format.utf8 ? t.toUtf8() : t.toLatin1();
}

bool TextFile::read(const QString& path, QString& text, QString& error, Format* format) {
    QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("It is a directory.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    const Format f = detect(bytes);
    // Set only once the whole file has been read without error, so a failure leaves the caller's
    // text and format as they were.
    text = decode(bytes, f);
    if (format)
        *format = f;
    return true;
}

namespace {
bool writeBytes(const QString& path, const QByteArray& bytes, QString& error);
} // namespace

bool TextFile::writeDocument(const QString& path, const QString& text, QString& error,
                             const Format& format) {
    // The test is made on the CR LF form, before encode changes the line ends. An empty text is
    // written as a single line end.
    const QString whole = text.endsWith(QStringLiteral("\r\n")) ? text : text + QStringLiteral("\r\n");
    return writeBytes(path, encode(whole, format), error);
}

bool TextFile::writeExact(const QString& path, const QString& text, QString& error) {
    return writeBytes(path, text.toLatin1(), error);
}

namespace {
bool writeBytes(const QString& path, const QByteArray& bytes, QString& error) {
    QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("It is a directory.");
        return false;
    }
    if (!info.absoluteDir().exists()) {
        error = QStringLiteral("The directory does not exist.");
        return false;
    }
    // A file without its owner's write permission counts as read-only, even
    // for a user whom the system would let write it.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
        error = QStringLiteral("The file is read-only.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // A short write is cancelled, so the incomplete temporary file cannot take the target's place;
    // the target is replaced only by a successful commit.
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
} // namespace

qsizetype TextFile::firstUnencodable(const QString& text) {
    // The offset counts UTF-16 units, so a character beyond U+FFFF is reported at the first half
    // of its pair.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() > 0xFF)
            return i;
    return -1;
}

QString TextFile::failureText(const QString& what, const QString& path, const QString& error) {
    return what + QStringLiteral(" ") + path + QStringLiteral("\r\n") + error;
}
