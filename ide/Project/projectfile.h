#pragma once
// The project file (".ovp"): 8-bit text, CR LF lines:
//   Orvik Studio Project File
//   <Max Objects>
//   <Temp String Size>
//   [Basic Files]
//   one full path per source file
//   [Assembly Files]
//   one full path per assembly file
// A reader also stops the assembly list at "[Libraries]" and skips empty
// lines in both lists, and reads a "\\" in a path as "/". A path that is
// not absolute is read against the folder of the project file.
#include <QString>
#include <QStringList>

struct ProjectFileContents {
    QString maxObjects;
    QString tempStringSize;
    QStringList basPaths;
    QStringList asmPaths;
};

class ProjectFile {
public:
    static const char* const Header;

    // False when line 1 or line 4 is not what a project file holds.
    static bool parse(const QString& text, ProjectFileContents& contents);
    static QString format(const ProjectFileContents& contents);
    // A listed path (already with "/") read against the project file's
    // folder: an absolute path stays, a relative one is joined to it.
    static QString resolve(const QString& listed, const QString& projectFile);
    static bool isRelative(const QString& listed);
    // The path as the project file in projectFile's folder names it.
    static QString relativeTo(const QString& path, const QString& projectFile);
    // An option value: the text up to a comma or the line end, unpadded.
    static QString optionValue(const QString& line);
};
