#pragma once
// How a document's caption turns into a short name and tells whether the
// document has a file yet.
#include <QString>

class FileNames {
public:
    // The part after the last directory separator ("\" or "/"), or
    // "UNTITLED" for a caption beginning with "Untitled" that holds one; a
    // text without a separator comes back unchanged.
    static QString shortFileName(const QString& path);

    // True when the caption is longer than "Untitled" and begins with it.
    static bool isUntitled(const QString& caption);

    // The caption of the n-th unnamed document: "Untitled (n)".
    static QString untitledCaption(int n);
};
