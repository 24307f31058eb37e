/*
 * Paints the icon set in code at construction and serves it by number afterwards. The constructor
 * gives each index from 1 to Count its own transparent pixmap, scales the painter so that 16 units
 * span it, and lets draw choose the shapes. Each picture starts with a fresh painter, so none
 * inherits pen, brush or font from another. Nothing changes after construction, and icon only
 * reads the map.
 */
#include "Main/imagelist.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled to the list's size.
void drawPage(QPainter& p, const QColor& ink) {
    QPainterPath page;
    page.moveTo(3, 1); page.lineTo(10, 1); page.lineTo(13, 4);
    page.lineTo(13, 15); page.lineTo(3, 15); page.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(ink, 1));
    // Four text lines, at y = 6, 8, 10 and 12, inside the page's edges at x = 3 and 13.
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
}

// An empty letter leaves the folder plain. The letter's 8 pixels are grid units and scale with the
// rest: 16 pixels in a 32-pixel icon.
void drawFolder(QPainter& p, const QColor& fill, const QString& letter) {
    p.setPen(QPen(QColor(90, 70, 20), 1));
    p.setBrush(fill);
    p.drawRect(1, 4, 14, 10);
    p.drawRect(1, 2, 6, 2);
    if (!letter.isEmpty()) {
        QFont f = p.font();
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(1, 5, 14, 9), Qt::AlignCenter, letter);
    }
}

// Shapes painted later cover earlier ones, so the order inside a case matters, as with the front
// sheets of Copy and Paste. A new picture needs an Index value, a case here and a higher Count, or
// the constructor will not reach it.
void draw(QPainter& p, int index) {
    switch (index) {
    case ImageList::NewFile:
        drawPage(p, QColor(160, 160, 160));
        p.setPen(QPen(QColor(220, 160, 0), 2));
        p.drawLine(12, 10, 12, 15); p.drawLine(10, 12, 15, 12);
        break;
    case ImageList::OpenFile:
        drawFolder(p, QColor(240, 200, 80), QString());
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawLine(8, 11, 8, 6); p.drawLine(6, 8, 8, 6); p.drawLine(10, 8, 8, 6);
        break;
    case ImageList::SaveFile:
        p.setPen(QPen(QColor(20, 30, 80), 1));
        p.setBrush(QColor(60, 80, 170));
        p.drawRect(1, 1, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(4, 9, 8, 6);
        break;
    case ImageList::File:
        drawPage(p, QColor(0, 0, 160));
        break;
    case ImageList::Cut:
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(2, 10, 4, 4); p.drawEllipse(10, 10, 4, 4);
        p.drawLine(5, 10, 11, 2); p.drawLine(11, 10, 5, 2);
        break;
    case ImageList::Procedure:
        p.setPen(QPen(QColor(120, 0, 120), 1));
        p.setBrush(QColor(200, 120, 220));
        p.drawRoundedRect(2, 4, 12, 8, 2, 2);
        break;
    case ImageList::Paste:
        p.setPen(QPen(QColor(90, 60, 20), 1));
        p.setBrush(QColor(190, 140, 70));
        p.drawRect(2, 2, 10, 13);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 8, 9);
        break;
    case ImageList::BasGroup:
        drawFolder(p, QColor(240, 200, 80), QStringLiteral("B"));
        break;
    case ImageList::AsmGroup:
        drawFolder(p, QColor(150, 200, 240), QStringLiteral("A"));
        break;
    case ImageList::NoProject:
        p.setPen(QPen(QColor(180, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(2, 2, 12, 12);
        p.drawLine(4, 12, 12, 4);
        break;
    case ImageList::Copy:
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 10);
        p.drawRect(6, 5, 8, 10);
        break;
    case ImageList::Search:
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
        break;
    // The braces are needed: play has a constructor, and a jump to default may not cross it.
    case ImageList::Run: {
        QPainterPath play;
        play.moveTo(4, 2); play.lineTo(14, 8); play.lineTo(4, 14); play.closeSubpath();
        p.setPen(QPen(QColor(0, 100, 0), 1));
        p.setBrush(QColor(40, 180, 40));
        p.drawPath(play);
        break;
    }
    default:
        break;
    }
}

} // namespace

ImageList::ImageList(int size) {
    for (int index = 1; index <= Count; ++index) {
        QPixmap pixmap(size, size);
        // A new QPixmap's content is undefined, so it is cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // 16.0 keeps the fraction: size 24 gives 1.5, where whole-number division would give 1.
        p.scale(size / 16.0, size / 16.0);
        draw(p, index);
        // Painting must end before the pixmap is copied into the icon.
        p.end();
        m_icons.insert(index, QIcon(pixmap));
    }
}

// An index outside 1 to Count gives an empty QIcon.
QIcon ImageList::icon(int index) const {
    return m_icons.value(index);
}
