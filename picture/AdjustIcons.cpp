#include "picture/AdjustIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vornakel {

namespace {

constexpr int kIconSize = 32;
const QColor kArrowGreen(0, 255, 0);

// The shape filled in black one pixel down and right, then in green.
QIcon arrowIcon(const QPainterPath& shape)
{
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(shape.translated(1.5, 1.5));
    painter.setBrush(kArrowGreen);
    painter.drawPath(shape);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// A horizontal double arrow across the icon.
QPainterPath doubleArrow()
{
    QPolygonF arrow;
    arrow << QPointF(2, 15) << QPointF(10, 7) << QPointF(10, 12) << QPointF(20, 12) << QPointF(20, 7)
          << QPointF(28, 15) << QPointF(20, 23) << QPointF(20, 18) << QPointF(10, 18) << QPointF(10, 23);
    QPainterPath path;
    path.addPolygon(arrow);
    path.closeSubpath();
    return path;
}

// A broad band from the upper right that bends to the left and ends in a head pointing down.
QPainterPath bendingArrow()
{
    QPainterPath band;
    band.moveTo(27, 5);
    band.lineTo(27, 11);
    band.lineTo(17, 11);
    band.quadTo(11, 11, 11, 17);
    band.lineTo(11, 20);
    band.lineTo(5, 20);
    band.lineTo(5, 17);
    band.quadTo(5, 5, 17, 5);
    band.closeSubpath();
    QPainterPath head;
    head.addPolygon(QPolygonF() << QPointF(1, 19) << QPointF(15, 19) << QPointF(8, 29));
    head.closeSubpath();
    return band.united(head);
}

} // namespace

QIcon flipHorizontalIcon() { return arrowIcon(doubleArrow()); }

QIcon flipVerticalIcon()
{
    QTransform quarterTurn;
    quarterTurn.translate(kIconSize / 2.0 - 1, kIconSize / 2.0 - 1).rotate(90).translate(-kIconSize / 2.0 + 1, -kIconSize / 2.0 + 1);
    return arrowIcon(quarterTurn.map(doubleArrow()));
}

QIcon rotateLeftIcon() { return arrowIcon(bendingArrow()); }

QIcon rotateRightIcon()
{
    QTransform mirror;
    mirror.translate(kIconSize - 2, 0).scale(-1, 1);
    return arrowIcon(mirror.map(bendingArrow()));
}

} // namespace vornakel
