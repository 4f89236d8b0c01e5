/*
 * Paints status signs with QPainter and hands them out as icons and images. drawSign works in
 * fractions of a square, so the same shapes serve the 16-pixel icons and StatusSignImage of any
 * size; draw adds the level's outline and the status colour. StatusIcon serves from two static
 * lists, each filled on first use, so those pictures are painted once and then shared. Painting a
 * QPixmap needs a QGuiApplication, so no icon may be asked for during static initialisation.
 */
#include "ProjectIcons.h"

#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{
// Status colours: in preparation amber, active green, finished blue, cancelled grey-red.
const QColor kFill[4] = {QColor(0xe8, 0xb8, 0x3a), QColor(0x3c, 0xa5, 0x3c), QColor(0x3d, 0x6f, 0xc4),
                         QColor(0xb0, 0x4a, 0x4a)};

// Draws the sign into the square r with pen colour ink.
void drawSign(QPainter& p, TStatusSign sign, const QRectF& r, const QColor& ink)
{
    const qreal s = r.width();
    // Turns fractions of the square into painter coordinates: with r at (3, 3.5) and 10 wide,
    // at(0.5, 0.5) is (8, 8.5). Only the width is used, so r has to be square.
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    // The floor keeps small signs readable: a 10-pixel square would give 1.4 and gets 1.5, a
    // 14-pixel one gets 1.96.
    QPen pen(ink, std::max<qreal>(1.5, s * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (sign) {
    case TStatusSign::Clock: { // a dial with two hands
        QPen ring = pen;
        ring.setWidthF(std::max<qreal>(1.2, s * 0.10));
        p.setPen(ring);
        p.drawEllipse(QRectF(at(0.12, 0.12), at(0.88, 0.88)));
        p.setPen(pen);
        p.drawLine(at(0.5, 0.5), at(0.5, 0.26));
        p.drawLine(at(0.5, 0.5), at(0.68, 0.6));
        break;
    }
    case TStatusSign::Play: {
        const QPointF tri[3] = {at(0.25, 0.14), at(0.25, 0.86), at(0.85, 0.5)};
        // The arrow is a filled shape, so ink goes into the brush and the outline is off.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(tri, 3);
        break;
    }
    case TStatusSign::Tick:
        p.drawPolyline(QList<QPointF>{at(0.14, 0.52), at(0.4, 0.8), at(0.88, 0.2)});
        break;
    case TStatusSign::Cross:
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.2, 0.8), at(0.8, 0.2));
        break;
    case TStatusSign::None:
        break;
    }
}

// The level's outline: a folder for a project, two cards for a group, a sheet for a task.
void drawLevel(QPainter& p, int level, const QColor& fill)
{
    // The half-pixel coordinates below put the 1-pixel pen on whole pixels; whole numbers would
    // smear the line over two.
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill.lighter(165));
    switch (level) {
    case 0: {
        QPainterPath path;
        path.moveTo(0.5, 3.5);
        path.lineTo(5.5, 3.5);
        path.lineTo(7, 1.5);
        path.lineTo(15.5, 1.5);
        path.lineTo(15.5, 14.5);
        path.lineTo(0.5, 14.5);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 1:
        p.drawRoundedRect(QRectF(3.5, 0.5, 12, 12), 1.5, 1.5);
        p.drawRoundedRect(QRectF(0.5, 3.5, 12, 12), 1.5, 1.5);
        break;
    default:
        p.drawRoundedRect(QRectF(1.5, 0.5, 13, 15), 1.5, 1.5);
        break;
    }
}

QIcon draw(int level, int status)
{
    const TStatusSign sign = StatusSign(status);
    // The range test also guards the index into kFill; any other status becomes grey.
    const QColor fill = status >= 1 && status <= 4 ? kFill[status - 1] : QColor(Qt::gray);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (level >= 0 && level <= 2) {
        drawLevel(p, level, fill);
        // the sign fills the body of the outline, in the status colour made dark
        const QRectF body = level == 1 ? QRectF(1.5, 4.5, 10, 10) : QRectF(3, 3.5, 10, 10);
        drawSign(p, sign, body, fill.darker(170));
    } else {
        drawSign(p, sign, QRectF(1, 1, 14, 14), fill.darker(130));
    }
    p.end();
    return QIcon(pm);
}
} // namespace

TStatusSign StatusSign(int status)
{
    switch (status) {
    case 1:
        return TStatusSign::Clock;
    case 2:
        return TStatusSign::Play;
    case 3:
        return TStatusSign::Tick;
    case 4:
        return TStatusSign::Cross;
    default:
        return TStatusSign::None;
    }
}

QImage StatusSignImage(TStatusSign sign, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawSign(p, sign, QRectF(0, 0, size, size), Qt::black);
    p.end();
    return img;
}

QIcon StatusIcon(int level, int status)
{
    // Both numbers are checked before the index is made: a finished task, level 2 and status 3,
    // gives 2 * 4 + 3 - 1 = 10.
    if (level >= 0 && level <= 2 && status >= 1 && status <= 4)
        return ProjectTreeIcons().value(level * 4 + status - 1);
    static const QList<QIcon> plain = [] {
        QList<QIcon> l;
        for (int status = 1; status <= 4; ++status)
            l << draw(-1, status);
        return l;
    }();
    return status >= 1 && status <= 4 ? plain.value(status - 1) : QIcon();
}

const QList<QIcon>& ProjectTreeIcons()
{
    static const QList<QIcon> icons = [] {
        QList<QIcon> l;
        // The nesting fixes the order StatusIcon counts on: level outside, status inside.
        for (int level = 0; level < 3; ++level)
            for (int status = 1; status <= 4; ++status)
                l << draw(level, status);
        return l;
    }();
    return icons;
}

void SetStatusListIcons(QComboBox* list)
{
    // Item data that is not a number reads as 0, which gives an empty icon.
    for (int i = 0; i < list->count(); ++i)
        list->setItemIcon(i, StatusIcon(-1, list->itemData(i).toInt()));
}
