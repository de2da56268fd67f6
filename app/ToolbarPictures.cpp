/*
 * Gives each toolbar picture an icon: the theme's icon under a standard icon name when the theme
 * has one, otherwise a small picture drawn here. themeName and drawnPicture both switch over every
 * ToolbarPicture value, so a new value needs a case in each.
 */
#include "app/ToolbarPictures.h"

#include <QPainter>
#include <QPixmap>

namespace vornakel {

namespace {

const char* themeName(ToolbarPicture picture)
{
    switch (picture) {
    case ToolbarPicture::Record: return "media-record";
    case ToolbarPicture::Play: return "media-playback-start";
    case ToolbarPicture::FullScreen: return "view-fullscreen";
    case ToolbarPicture::Window: return "window-new";
    case ToolbarPicture::Region: return "edit-select-all";
    case ToolbarPicture::Save: return "document-save";
    case ToolbarPicture::Clear: return "edit-clear";
    case ToolbarPicture::Processor: return "applications-graphics";
    case ToolbarPicture::Options: return "preferences-system";
    case ToolbarPicture::About: return "help-about";
    case ToolbarPicture::Exit: return "application-exit";
    }
    // Reached only for a value that no case names.
    return "";
}

// A 16 by 15 drawing for desktops without an icon theme.
QPixmap drawnPicture(ToolbarPicture picture)
{
    QPixmap pixmap(16, 15);
    // A new QPixmap's contents are undefined, so it is cleared first; every drawing leaves the
    // rest of the 16 by 15 area see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x30);
    // This dark pen and the default empty brush hold for each case until that case sets its own.
    p.setPen(QPen(ink, 1.2));
    switch (picture) {
    case ToolbarPicture::Record:
        p.setBrush(QColor(0xd0, 0x20, 0x20));
        p.drawEllipse(QRectF(2.5, 2, 11, 11));
        break;
    case ToolbarPicture::Play:
        p.setBrush(QColor(0x20, 0x90, 0x30));
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 7.5), QPointF(4, 13)}));
        break;
    case ToolbarPicture::FullScreen:
        p.setBrush(QColor(0x9c, 0xc8, 0xf0));
        p.drawRect(QRectF(1.5, 1.5, 13, 11));
        p.drawLine(QPointF(4, 10), QPointF(12, 4));
        break;
    case ToolbarPicture::Window:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 10));
        p.fillRect(QRectF(3, 3, 10, 3), QColor(0x30, 0x60, 0xb0));
        break;
    case ToolbarPicture::Region:
        p.setPen(QPen(ink, 1.2, Qt::DashLine));
        p.drawRect(QRectF(2.5, 2.5, 11, 10));
        break;
    case ToolbarPicture::Save:
        p.setBrush(QColor(0x40, 0x60, 0xa0));
        p.drawRect(QRectF(2.5, 1.5, 11, 12));
        p.fillRect(QRectF(5, 2, 6, 4), Qt::white);
        break;
    case ToolbarPicture::Clear:
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.2));
        p.drawLine(QPointF(3.5, 3), QPointF(12.5, 12));
        p.drawLine(QPointF(12.5, 3), QPointF(3.5, 12));
        break;
    case ToolbarPicture::Processor:
        p.setBrush(QColor(0xa0, 0xd0, 0xff));
        p.drawRect(QRectF(1.5, 1.5, 13, 12));
        // The pen is dropped so the green triangle is filled without an outline over the frame.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0xa0, 0x40));
        p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(7, 6), QPointF(14, 13)}));
        break;
    case ToolbarPicture::Options:
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawEllipse(QRectF(3, 2.5, 10, 10));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 5.5, 4, 4));
        break;
    case ToolbarPicture::About:
        p.setBrush(QColor(0x30, 0x70, 0xd0));
        p.drawEllipse(QRectF(2, 1.5, 12, 12));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 6.5), QPointF(8, 11));
        // The circle spans x 2 to 14, so x 8 is its middle; the line from y 6.5 to 11 and the dot
        // at y 4 stand on it.
        p.drawPoint(QPointF(8, 4));
        break;
    case ToolbarPicture::Exit:
        p.setBrush(QColor(0xb0, 0x80, 0x50));
        p.drawRect(QRectF(2.5, 1.5, 7, 12));
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 1.8));
        // The shaft ends at x 14, where both heads from (11.5, 5) and (11.5, 10) meet, beyond the
        // rectangle's right edge at 9.5.
        p.drawLine(QPointF(7, 7.5), QPointF(14, 7.5));
        p.drawLine(QPointF(11.5, 5), QPointF(14, 7.5));
        p.drawLine(QPointF(11.5, 10), QPointF(14, 7.5));
        break;
    }
    return pixmap;
}

} // namespace

QIcon toolbarIcon(ToolbarPicture picture)
{
    // The drawing is made on every call, even when the theme has the icon, because it is the
    // fallback argument.
    return QIcon::fromTheme(QString::fromLatin1(themeName(picture)), QIcon(drawnPicture(picture)));
}

} // namespace vornakel
