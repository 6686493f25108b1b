// Dialog units from the metrics of a font.
#include "app/ui/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

DialogUnits::DialogUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    // The average over both alphabets, rounded, as dialog templates are laid out with it.
    static const QString kAlphabets = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_charWidth = (metrics.horizontalAdvance(kAlphabets) / 26 + 1) / 2;
    m_charHeight = metrics.height();
}
