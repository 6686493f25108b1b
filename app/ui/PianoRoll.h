// PianoRoll: the picture of a piano-roll grid: time across, pitch up, one colour per channel, tempo
// changes ticked along the top, song starts and the point where a damaged file's read stopped as lines,
// and a legend of the channels along the bottom.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class PianoRollGrid;

// The channel's colour (0 to 15), the same in the picture and its legend.
QColor ChannelColour(int channel);
QColor TempoMarkColour();
QColor SongMarkColour();
QColor DamageMarkColour();

// The whole grid scaled into an image of size; the pitch axis spans the notes' range. endLabel (the
// duration, say) is written at the right end of the legend.
QImage DrawPianoRoll(const PianoRollGrid& grid, const QSize& size, const QString& endLabel = QString());
