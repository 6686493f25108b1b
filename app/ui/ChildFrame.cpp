// The document window around a view.
#include "app/ui/ChildFrame.h"

#include "app/ui/CadenzorDoc.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/Icons.h"

namespace {
// A first size in average characters and lines of the font: room for the name, the format and
// the size of a file, and a screenful of rows.
constexpr int kInitialChars = 90;
constexpr int kInitialLines = 24;
}  // namespace

CChildFrame::CChildFrame(CCADENZORView* view, QWidget* parent) : QMdiSubWindow(parent), m_view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon());
    // The view fills the window and grows with it.
    setWidget(view);
    const QFontMetrics metrics = view->fontMetrics();
    resize(kInitialChars * metrics.averageCharWidth(), kInitialLines * metrics.height());
    connect(&view->GetDocument(), &CCADENZORDoc::FrameTitlesChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
}

CChildFrame::~CChildFrame()
{
    // The view leaves its document while this window can still be asked for its title.
    delete widget();
}

void CChildFrame::UpdateTitle()
{
    setWindowTitle(m_view->GetDocument().FrameTitle(m_view));
}
