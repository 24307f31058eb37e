#pragma once
// ImageList1: the frame's icons, drawn at start-up and looked up by index.
// The project tree uses 4 (file), 8 (source group), 9 (assembly group) and
// 10 (no project); the subs list 4 and 6; the toolbar the rest.
#include <QIcon>
#include <QMap>

class ImageList {
public:
    enum Index {
        NewFile = 1, OpenFile = 2, SaveFile = 3, File = 4, Cut = 5, Procedure = 6,
        Paste = 7, BasGroup = 8, AsmGroup = 9, NoProject = 10, Copy = 11,
        Search = 12, Run = 13,
    };
    static constexpr int Count = 13;

    // size is the edge of the square images in pixels.
    explicit ImageList(int size = 16);
    QIcon icon(int index) const;
    int count() const { return int(m_icons.size()); }

private:
    QMap<int, QIcon> m_icons;
};
