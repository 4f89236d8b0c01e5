/*
 * Paints 16 by 16 pictures for tree nodes and keeps them in one shared list. draw picks the shape
 * by level and the colour by status, then puts a sign on top; ProjectTreeIcons runs it for each
 * pair of the two and returns the same list on every call.
 */
#include "ProjectIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{
// Status colours: in preparation grey-yellow, active green, finished blue, cancelled red.
const QColor kFill[4] = {QColor(0xe8, 0xc8, 0x4a), QColor(0x3c, 0xa5, 0x3c), QColor(0x3d, 0x6f, 0xc4),
                         QColor(0xc8, 0x3c, 0x3c)};

// The status is used directly as an index into kFill, so it must be 0 to 3.
QIcon draw(int level, int status)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFill[status].darker(160), 1));
    p.setBrush(kFill[status]);
    switch (level) {
    case 0: { // a folder
        QPainterPath path;
        path.moveTo(1.5, 4.5);
        path.lineTo(6.5, 4.5);
        path.lineTo(8, 2.5);
        path.lineTo(14.5, 2.5);
        path.lineTo(14.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 1: // a stack of two cards
        p.drawRoundedRect(QRectF(4.5, 2.5, 10, 8), 1.5, 1.5);
        p.drawRoundedRect(QRectF(1.5, 5.5, 10, 8), 1.5, 1.5);
        break;
    default: // a disc
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    }
    // the status sign on top: none, a play mark, a tick, a cross
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::white);
    // The front card covers x 1.5 to 11.5 and y 5.5 to 13.5, so its sign is centred at 6.5, 9.5
    // instead of 8, 8.5.
    const QPointF c(level == 1 ? 6.5 : 8, level == 1 ? 9.5 : 8.5);
    if (status == 1) {
        p.drawLine(QPointF(c.x() - 2.5, c.y()), QPointF(c.x() + 2.5, c.y()));
    } else if (status == 2) {
        const QPointF tri[3] = {{c.x() - 1.5, c.y() - 2.5}, {c.x() - 1.5, c.y() + 2.5}, {c.x() + 2.5, c.y()}};
        p.setPen(Qt::NoPen);
        p.drawPolygon(tri, 3);
    } else if (status == 3) {
        p.drawLine(QPointF(c.x() - 2.5, c.y()), QPointF(c.x() - 0.5, c.y() + 2));
        p.drawLine(QPointF(c.x() - 0.5, c.y() + 2), QPointF(c.x() + 3, c.y() - 2.5));
    } else {
        p.drawLine(QPointF(c.x() - 2.5, c.y() - 2.5), QPointF(c.x() + 2.5, c.y() + 2.5));
        p.drawLine(QPointF(c.x() - 2.5, c.y() + 2.5), QPointF(c.x() + 2.5, c.y() - 2.5));
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pm);
}
} // namespace

const QList<QIcon>& ProjectTreeIcons()
{
    // Built inside the function because a QPixmap needs a QGuiApplication to exist first. The
    // level is the outer loop, so a picture's position is level * 4 + status: level 1 with status
    // 2 is 6.
    static const QList<QIcon> icons = [] {
        QList<QIcon> l;
        for (int level = 0; level < 3; ++level)
            for (int status = 0; status < 4; ++status)
                l << draw(level, status);
        return l;
    }();
    return icons;
}
