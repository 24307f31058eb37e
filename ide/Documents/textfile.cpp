/*
 * Moves whole documents between disk and QString, one byte to a character. The functions share no
 * state: each returns success as a bool and gives the reason for a failure in error. Both ways of
 * writing end in writeExact(), which checks the target before it opens anything.
 */
#include "Documents/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool TextFile::read(const QString& path, QString& text, QString& error) {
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
    // Set only here, so a failed read leaves the caller's text as it was.
    text = QString::fromLatin1(bytes);
    return true;
}

// "A" is written as "A", CR, LF; an empty text becomes a lone CR LF.
bool TextFile::writeDocument(const QString& path, const QString& text, QString& error) {
    if (text.endsWith(QStringLiteral("\r\n")))
        return writeExact(path, text, error);
    return writeExact(path, text + QStringLiteral("\r\n"), error);
}

bool TextFile::writeExact(const QString& path, const QString& text, QString& error) {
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
    // The target is untouched until commit(); every return before that leaves the old file in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toLatin1();
    // A short write counts as a failure too, so a truncated file never replaces the target.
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

// For "aé€" the result is 2: é is 0xE9 and fits, € is 0x20AC and does not.
qsizetype TextFile::firstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() > 0xFF)
            return i;
    return -1;
}

QString TextFile::failureText(const QString& what, const QString& path, const QString& error) {
    return what + QStringLiteral(" ") + path + QStringLiteral("\r\n") + error;
}
