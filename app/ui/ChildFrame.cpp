// The document window around a view.
#include "ChildFrame.h"

#include "CadenzorDoc.h"
#include "CadenzorView.h"
#include "Icons.h"

#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionTitleBar>

CChildFrame::CChildFrame(CCADENZORView* view, QWidget* parent) : QMdiSubWindow(parent), m_view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon());
    auto* scroller = new QScrollArea;
    scroller->setWidget(view);
    scroller->setWidgetResizable(false);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusProxy(view);
    setWidget(scroller);
    // Exactly the form, without scroll bars, to start with.
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(this);
    int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, this);
    resize(view->width() + 2 * border, view->height() + title + border);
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
