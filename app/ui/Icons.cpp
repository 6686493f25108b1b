// The application's icons, drawn in code on a 16 by 16 grid and rendered at several sizes.
#include "app/ui/Icons.h"

#include "app/ui/ResourceIds.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

// Rendered sizes: toolbar and menu sizes at normal and double density.
constexpr int kRenderedSizes[] = {16, 20, 24, 32, 48};
constexpr double kGrid = 16.0;

// Runs the drawing afresh for each size instead of scaling one bitmap, so edges stay sharp. The
// painter is scaled to the grid, so a drawing works in units from 0 to 16 whatever the size: at 24
// pixels the factor is 1.5 and a pen of width 1 draws 1.5 pixels wide.
QIcon RenderIcon(const Drawing& draw)
{
    QIcon icon;
    for (int size : kRenderedSizes) {
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels until it is filled, and the drawings leave part of
        // the grid uncovered.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(size / kGrid, size / kGrid);
        draw(painter);
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor kOutline(0x45, 0x4f, 0x5c);
const QColor kPaper(0xfb, 0xfc, 0xfe);
const QColor kFolder(0xf2, 0xb8, 0x3b);
const QColor kFolderDark(0xc9, 0x8a, 0x12);

// An eighth note whose head sits at (x, y), head radius r.
void DrawNote(QPainter& painter, double x, double y, double r, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The tilt is for the head alone; without the restore, the stem and flag would be turned and
    // shifted too.
    painter.save();
    painter.translate(x, y);
    painter.rotate(-20);
    painter.drawEllipse(QPointF(0, 0), r * 1.25, r * 0.9);
    painter.restore();
    // Just inside the head's half width of 1.25 r, so stem and head overlap without a gap. All
    // measures are multiples of r, and y grows downwards, so the stem rises by subtraction.
    double stemX = x + r * 1.05;
    painter.setPen(QPen(color, r * 0.45, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(stemX, y - r * 0.2), QPointF(stemX, y - r * 4.2));
    QPainterPath flag;
    flag.moveTo(stemX, y - r * 4.2);
    flag.cubicTo(stemX + r * 0.4, y - r * 2.8, stemX + r * 2.2, y - r * 2.8, stemX + r * 1.6, y - r * 1.2);
    // An open path is filled as if closed, so a brush left set would turn the curved flag into a
    // solid shape.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flag);
}

void DrawPage(QPainter& painter)
{
    QPainterPath page;
    // Edges lie on half units: at 16 pixels a line of width 1 centred on 1.5 covers exactly the
    // pixel from 1 to 2 and is not blurred over two.
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13.5, 5);
    page.lineTo(13.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(kPaper);
    painter.drawPath(page);
    painter.setBrush(Qt::NoBrush);
    // The folded corner: down from the top edge, then right to the side, closing a triangle with
    // the page's slanted edge.
    painter.drawPolyline(QPolygonF({QPointF(10, 1.5), QPointF(10, 5), QPointF(13.5, 5)}));
}

void DrawFolder(QPainter& painter)
{
    painter.setPen(QPen(kFolderDark, 1));
    painter.setBrush(kFolderDark.lighter(130));
    // The tab reaches down to 6.5 and the body starts at 5, so the body, drawn second, hides the
    // tab's lower edge.
    painter.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
    painter.setBrush(kFolder);
    painter.drawRoundedRect(QRectF(1.5, 5, 13, 9.5), 1.2, 1.2);
}

void DrawOpen(QPainter& painter)
{
    DrawFolder(painter);
    DrawNote(painter, 7, 11.8, 1.3, QColor(0x2b, 0x4c, 0x9b));
}

void DrawBrowse(QPainter& painter)
{
    DrawFolder(painter);
    painter.setPen(QPen(kOutline, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The handle comes before the lens, whose rim then covers its start. With the round cap of 0.8
    // its lower end reaches 16, the very edge of the grid.
    painter.drawLine(QPointF(11.6, 12.1), QPointF(14.8, 15.2));
    painter.setPen(QPen(kOutline, 1.2));
    painter.setBrush(QColor(0xdf, 0xee, 0xfb));
    painter.drawEllipse(QPointF(9.3, 9.8), 3.1, 3.1);
}

// White bold text centred on a badge.
void DrawBadgeText(QPainter& painter, const QRectF& badge, int pixelSize, const QString& text)
{
    QFont font;
    font.setBold(true);
    // The size is in grid units, as the painter's scale applies to text too: 7 becomes 14 pixels
    // in a 32 pixel icon.
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

// A page with a coloured badge carrying the target format's digit.
void DrawConvert(QPainter& painter, int format)
{
    static const QColor kBadge[] = {QColor(0x2f, 0x6f, 0xd0), QColor(0x2e, 0x9a, 0x4f), QColor(0xd9, 0x6a, 0x1c)};
    DrawPage(painter);
    DrawNote(painter, 5.6, 8.6, 1.05, kOutline);
    painter.setPen(Qt::NoPen);
    // format indexes the table unchecked and must be 0, 1 or 2, the values CommandIcon passes.
    painter.setBrush(kBadge[format]);
    painter.drawEllipse(QPointF(11.2, 11.2), 4.6, 4.6);
    // The square around the circle: centre 11.2 less radius 4.6 is 6.6, and the side is 9.2. A
    // moved badge needs both changed, or the digit sits off centre.
    DrawBadgeText(painter, QRectF(6.6, 6.6, 9.2, 9.2), 7, QString::number(format));
}

// A round badge with one character in it: help and information.
void DrawBadge(QPainter& painter, const QColor& color, const QString& glyph)
{
    // Centred up and left of the circle's own centre (8, 8), so the lighter colour looks like
    // light falling from that side.
    QRadialGradient fill(QPointF(6, 5), 9);
    fill.setColorAt(0, color.lighter(140));
    fill.setColorAt(1, color);
    painter.setPen(QPen(color.darker(130), 0.8));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    DrawBadgeText(painter, QRectF(1, 1, 14, 14), 10, glyph);
}

// The formats document: three stacked tracks, as the formats differ in their tracks.
void DrawFormats(QPainter& painter)
{
    DrawPage(painter);
    static const QColor kTrack[] = {QColor(0x2f, 0x6f, 0xd0), QColor(0x2e, 0x9a, 0x4f), QColor(0xd9, 0x6a, 0x1c)};
    painter.setPen(Qt::NoPen);
    for (int track = 0; track < 3; ++track) {
        painter.setBrush(kTrack[track]);
        // Each bar starts one unit further right and is one unit shorter, so all end at 11.5: the
        // first runs from 5.2 over 6.3 units, the third from 7.2 over 4.3.
        painter.drawRoundedRect(QRectF(5.2 + track, 6.5 + track * 2.5, 6.3 - track, 1.6), 0.6, 0.6);
    }
}

}  // namespace

void PaintAppIcon(QPainter& painter, int size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // This drawing has a grid of 64 units, not the 16 of the command icons: size 128 gives a
    // factor of 2. The save and restore around it give the caller's painter back its scale, pen
    // and brush.
    painter.scale(size / 64.0, size / 64.0);
    QLinearGradient back(0, 0, 0, 64);
    back.setColorAt(0, QColor(0x4a, 0x5f, 0xd6));
    back.setColorAt(1, QColor(0x2a, 0x2f, 0x8a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);

    // Two beamed notes.
    painter.setBrush(Qt::white);
    for (double x : {16.0, 35.0}) {
        painter.save();
        painter.translate(x, 45);
        painter.rotate(-20);
        painter.drawEllipse(QPointF(0, 0), 7, 5);
        painter.restore();
    }
    painter.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::FlatCap));
    // Each stem stands 6.3 right of its head's centre, inside the head's half width of 7. The flat
    // upper ends lie within the beam, which hides them.
    painter.drawLine(QPointF(22.3, 43), QPointF(22.3, 15));
    painter.drawLine(QPointF(41.3, 43), QPointF(41.3, 11.7));
    painter.setPen(Qt::NoPen);
    QPainterPath beam;
    // The ends are flush with the stems' outer edges, half the pen width of 3.4 away: 22.3 - 1.7 =
    // 20.6 and 41.3 + 1.7 = 43. A change to a stem or its width has to be carried over here.
    beam.moveTo(20.6, 13.5);
    beam.lineTo(43, 9.5);
    beam.lineTo(43, 16.5);
    beam.lineTo(20.6, 20.5);
    beam.closeSubpath();
    painter.drawPath(beam);

    // The conversion: a small circular arrow in the corner.
    painter.setPen(QPen(QColor(0xff, 0xc8, 0x4a), 3.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the arc runs from
    // 60 over 270 degrees to 330, leaving a gap at the right. The triangle below sits on the end
    // at 60 degrees.
    painter.drawArc(QRectF(45, 41, 13, 13), 60 * 16, 270 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xc8, 0x4a));
    painter.drawPolygon(QPolygonF({QPointF(53.0, 36.8), QPointF(57.8, 42.6), QPointF(50.6, 44.4)}));
    painter.restore();
}

QIcon AppIcon()
{
    QIcon icon;
    // Goes up to 128, beyond the command icons' 48, and each size is painted from the shapes, not
    // enlarged.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        PaintAppIcon(painter, size);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CommandIcon(int commandId)
{
    // Nothing is cached: each call with a known id draws all the sizes again. Another id gives a
    // null icon, which callers can test with isNull().
    switch (commandId) {
    case kIdFileOpen:
        return RenderIcon(DrawOpen);
    case kIdBrowse:
        return RenderIcon(DrawBrowse);
    case kIdConvertTo0:
        return RenderIcon([](QPainter& p) { DrawConvert(p, 0); });
    case kIdConvertTo1:
        return RenderIcon([](QPainter& p) { DrawConvert(p, 1); });
    case kIdConvertTo2:
        return RenderIcon([](QPainter& p) { DrawConvert(p, 2); });
    case kIdHelpFormats:
        return RenderIcon(DrawFormats);
    case kIdHelp:
        return RenderIcon([](QPainter& p) { DrawBadge(p, QColor(0x2f, 0x6f, 0xd0), QStringLiteral("?")); });
    case kIdAppAbout:
        return RenderIcon([](QPainter& p) { DrawBadge(p, QColor(0x2e, 0x8a, 0x9a), QStringLiteral("i")); });
    default:
        return QIcon();
    }
}
