// PianoRoll: the cells as an image of one pixel each, scaled onto the roll, then the marks and the
// legend.
#include "app/ui/PianoRoll.h"

#include "app/model/PianoRollGrid.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kPitchMargin = 2;   // rows of room above and below the notes
constexpr int kMinimumRows = 24;  // two octaves at least, so that a single note is no bar
constexpr int kLegendHeight = 16;
constexpr int kLegendBox = 8;
constexpr int kLegendSpacing = 5;
constexpr int kTempoStrip = 5;  // tempo changes tick the top edge: a file may change tempo every bar
constexpr int kOctave = 12;
constexpr int kMarkWidth = 2;
const QColor kBackground(28, 30, 36);
const QColor kOctaveLine(48, 51, 60);
const QColor kLegendText(210, 212, 218);

// The channel whose colour a cell takes, -1 for none. Where several sound, neighbouring cells take
// each of them in turn, so that a crowded passage shows every channel's colour as a speckle.
int CellChannel(uint16_t cell, int column, int pitch)
{
    if (cell == 0)
        return -1;
    int sounding = 0;
    for (unsigned bits = cell; bits != 0; bits &= bits - 1)
        ++sounding;
    int pick = (column + pitch) % sounding;
    for (int channel = 0; channel < 16; ++channel) {
        if ((cell & (1u << channel)) && pick-- == 0)
            return channel;
    }
    return -1;
}

// The channels that sound anywhere in the grid.
uint16_t SoundingChannels(const PianoRollGrid& grid)
{
    uint16_t channels = 0;
    for (int column = 0; column < grid.UsedColumns(); ++column)
        for (int pitch = grid.LowPitch(); pitch <= grid.HighPitch(); ++pitch)
            channels |= grid.Cell(column, pitch);
    return channels;
}

// The channels' colours with their numbers from the left, as far as right allows.
void DrawLegend(QPainter& painter, uint16_t channels, const QRect& strip, int right)
{
    painter.setPen(kLegendText);
    const QString more = QStringLiteral("...");
    const int moreWidth = painter.fontMetrics().horizontalAdvance(more);
    int x = strip.left() + kLegendSpacing;
    const int boxTop = strip.top() + (strip.height() - kLegendBox) / 2;
    for (int channel = 0; channel < 16; ++channel) {
        if (!(channels & (1u << channel)))
            continue;
        QString label = QString::number(channel + 1);
        int width = kLegendBox + 2 + painter.fontMetrics().horizontalAdvance(label);
        bool last = (channels >> (channel + 1)) == 0;
        if (x + width + (last ? 0 : moreWidth + kLegendSpacing) > right) {
            painter.drawText(QRect(x, strip.top(), moreWidth, strip.height()), Qt::AlignVCenter | Qt::AlignLeft, more);
            return;
        }
        painter.fillRect(x, boxTop, kLegendBox, kLegendBox, ChannelColour(channel));
        painter.drawText(QRect(x + kLegendBox + 2, strip.top(), width, strip.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, label);
        x += width + kLegendSpacing;
    }
}

}  // namespace

QColor ChannelColour(int channel)
{
    // Hues spread round the wheel in an order that keeps neighbouring channels apart; channel 10,
    // the drums, in a light grey of its own.
    static const int kHues[16] = {210, 20, 120, 290, 50, 170, 330, 90, 250, -1, 0, 140, 270, 35, 190, 310};
    int hue = kHues[channel & 15];
    return hue < 0 ? QColor(200, 200, 200) : QColor::fromHsv(hue, 170, 245);
}

QColor TempoMarkColour()
{
    return QColor(255, 176, 0);
}

QColor SongMarkColour()
{
    return QColor(255, 255, 255);
}

QColor DamageMarkColour()
{
    return QColor(255, 48, 48);
}

QImage DrawPianoRoll(const PianoRollGrid& grid, const QSize& size, const QString& endLabel)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    const QRect roll(0, 0, size.width(), size.height() - kLegendHeight);
    const int columns = grid.UsedColumns();
    auto columnX = [&](int column) { return static_cast<qreal>(column) * roll.width() / columns; };
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    int low = 0;
    int high = PianoRollGrid::kPitches - 1;
    if (!grid.Empty()) {
        low = std::max(0, grid.LowPitch() - kPitchMargin);
        high = std::min(PianoRollGrid::kPitches - 1, grid.HighPitch() + kPitchMargin);
        for (int grow = 0; high - low + 1 < kMinimumRows && grow < PianoRollGrid::kPitches; ++grow) {
            low = std::max(0, low - (grow % 2 == 0));
            high = std::min(PianoRollGrid::kPitches - 1, high + (grow % 2 == 1));
        }
    }
    const qreal rowHeight = static_cast<qreal>(roll.height()) / (high - low + 1);
    auto rowY = [&](int pitch) { return roll.top() + (high - pitch) * rowHeight; };

    for (int pitch = low; pitch <= high; ++pitch) {
        if (pitch % kOctave == 0)
            painter.fillRect(QRectF(0, rowY(pitch) + rowHeight - 1, roll.width(), 1), kOctaveLine);
    }
    // One pixel per cell, transparent where nothing sounds, then scaled onto the roll as it is.
    QImage cells(columns, high - low + 1, QImage::Format_ARGB32);
    cells.fill(Qt::transparent);
    QRgb colours[16];
    for (int channel = 0; channel < 16; ++channel)
        colours[channel] = ChannelColour(channel).rgb();
    for (int pitch = low; pitch <= high; ++pitch) {
        auto* line = reinterpret_cast<QRgb*>(cells.scanLine(high - pitch));
        for (int column = 0; column < columns; ++column) {
            int channel = CellChannel(grid.Cell(column, pitch), column, pitch);
            if (channel >= 0)
                line[column] = colours[channel];
        }
    }
    painter.drawImage(QRectF(roll), cells);
    for (int column = 0; column < columns; ++column) {
        unsigned char marks = grid.Marks(column);
        // The first song's start is the picture's edge.
        if ((marks & PianoRollGrid::kSongMark) && column > 0)
            painter.fillRect(QRectF(columnX(column), roll.top(), kMarkWidth, roll.height()), SongMarkColour());
        if (marks & PianoRollGrid::kDamageMark)
            painter.fillRect(QRectF(columnX(column), roll.top(), kMarkWidth, roll.height()), DamageMarkColour());
        if (marks & PianoRollGrid::kTempoMark)
            painter.fillRect(QRectF(columnX(column), roll.top(), kMarkWidth, kTempoStrip), TempoMarkColour());
    }
    const QRect legend(0, roll.bottom() + 1, size.width(), kLegendHeight);
    painter.setPen(kLegendText);
    const int labelWidth = painter.fontMetrics().horizontalAdvance(endLabel);
    painter.drawText(legend.adjusted(0, 0, -kLegendSpacing, 0), Qt::AlignVCenter | Qt::AlignRight, endLabel);
    DrawLegend(painter, grid.Empty() ? 0 : SoundingChannels(grid), legend,
               legend.right() - labelWidth - 2 * kLegendSpacing);
    return image;
}
