// The application's icons, drawn in code: the application icon and the toolbar commands'.
#pragma once

#include <QIcon>

class QPainter;

// Paints the application icon into a square of side size at the painter's origin. Shapes only,
// no text, so it paints without a running application too.
void PaintAppIcon(QPainter& painter, int size);
QIcon AppIcon();
// The toolbar icon of a command, or a null icon for a command without one.
QIcon CommandIcon(int commandId);
