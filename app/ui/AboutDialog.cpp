// The About box, laid out in dialog units.
#include "app/ui/AboutDialog.h"

#include "app/ui/DialogUnits.h"
#include "app/ui/Icons.h"
#include "app/ui/ResourceIds.h"
#include "app/ui/UiStrings.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Builds a box of fixed size from dialog units, which are converted with the dialog's font; the
// icon alone keeps its size in pixels.
constexpr int kWidth = 217;
constexpr int kHeight = 55;
constexpr int kIconPixels = 32;
}  // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    // Object names carry the numeric resource ids as text, so the dialog and its button can be
    // looked up by id.
    setObjectName(QString::number(kIddAboutBox));
    setWindowTitle(UiString(kIdsAboutCaption));
    DialogUnits units(font());
    setFixedSize(units.Size(kWidth, kHeight));

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(kIconPixels, kIconPixels));
    // Only the position is converted; the size must match the pixmap.
    icon->setGeometry(QRect(units.X(11), units.Y(17), kIconPixels, kIconPixels));

    auto* version = new QLabel(UiString(kIdsAboutVersion), this);
    version->setGeometry(units.Rect(40, 10, 119, 8));

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    ok->setDefault(true);
    // 178 + 32 leaves 7 of the 217 units at the right, equal to the top margin.
    ok->setGeometry(units.Rect(178, 7, 32, 14));
    connect(ok, &QPushButton::clicked, this, &CAboutDialog::accept);
}
