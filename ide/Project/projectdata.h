#pragma once
// The project's state: one instance, owned by the frame and shared by the
// document table (which asks whether a project is open or being loaded) and
// the project commands (which change it).
#include <QSet>
#include <QString>

#include <array>

struct ProjectData {
    static constexpr int EntryCount = 26;
    static constexpr int Free = -1;

    int state = 0;          // 0 no project, 1 a project is open
    QString file;           // project file path; "" while not yet saved
    std::array<int, EntryCount> basSlots; // document slot of each source entry
    std::array<int, EntryCount> asmSlots; // the same for assembly entries
    int loading = 0;        // 1 while a project file is read
    int addKind = 1;        // what the add-file window adds: 0 assembly, 1 source
    QString maxObjects = QStringLiteral("100");       // "Max Objects"
    QString tempStringSize = QStringLiteral("64000"); // "Temp String Size"
    // The files (full paths) the project file names relative to its own
    // folder: saving the project names them so again.
    QSet<QString> relativePaths;

    ProjectData() { clearEntries(); }
    void clearEntries() {
        basSlots.fill(Free);
        asmSlots.fill(Free);
        relativePaths.clear();
    }
};
