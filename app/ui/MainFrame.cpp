// The main frame and its command table.
#include "app/ui/MainFrame.h"

#include "app/ui/CadenzorDoc.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DetailsPane.h"
#include "app/ui/Icons.h"
#include "app/ui/RecentFileList.h"
#include "app/ui/ResourceIds.h"
#include "app/ui/UiStrings.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

namespace {

// A first size that holds a document window with room to cascade a few more, and the details pane.
constexpr int kInitialWidth = 1280;
// The frame opens 1280 wide and kDetailsWidth takes 520 of that, so about 760 are left for the
// document windows.
constexpr int kInitialHeight = 620;
constexpr int kDetailsWidth = 520;
// Long enough to be read after a command, short enough not to pass for the state of the next.
constexpr int kStatusMs = 20000;

// The target format of a convert command, or -1.
int ConvertTarget(int commandId)
{
    switch (commandId) {
    // 0 is a real target, so "not a convert command" has to be -1 and callers test for target >=
    // 0.
    case kIdConvertTo0:
        return 0;
    case kIdConvertTo1:
        return 1;
    case kIdConvertTo2:
        return 2;
    default:
        return -1;
    }
}

// Commands that act on the active document window.
bool NeedsDocumentWindow(int commandId)
{
    // The convert commands are not listed here: OnCommand and UpdateCommandUi test for them first
    // and put them to the view itself.
    return commandId == kIdFileClose || commandId == kIdWindowNew || commandId == kIdWindowCascade ||
           commandId == kIdWindowTile || commandId == kIdWindowArrange;
}

// The local paths among the dragged URLs, in their order; other URLs are dropped, so two files and
// a web link give two paths. An empty result means there is nothing to take, also for null data or
// data without URLs.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

}  // namespace

// options and recentFiles are kept as references, so both must outlive the frame; later changes to
// them show after UpdateCommandUi and RefreshRecentFiles.
CMainFrame::CMainFrame(const ListOptions& options, const RecentFileList& recentFiles, QWidget* parent)
    : QMainWindow(parent), m_options(options), m_recentFiles(recentFiles), m_area(new QMdiArea(this))
{
    setObjectName(QString::number(kIdrMainFrame));
    setWindowIcon(AppIcon());
    setCentralWidget(m_area);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resize(kInitialWidth, kInitialHeight);

    // The order matters: menus and toolbar look their actions up through Action, so the actions
    // come first. SetCommandHandler, called further down, also needs them, as it refreshes their
    // enabling at once.
    CreateActions();
    m_mainMenu = BuildMenuSet(kIdrMainFrame, MainFrameMenu());
    m_documentMenu = BuildMenuSet(kIdrListDocument, DocumentMenu());
    CreateToolBar();
    CreateStatusBar();
    m_details = new DetailsPane(this);
    addDockWidget(Qt::RightDockWidgetArea, m_details);
    resizeDocks({m_details}, {kDetailsWidth}, Qt::Horizontal);
    setAcceptDrops(true);

    SetCommandHandler(kIdFileClose, [this] {
        if (CChildFrame* child = ActiveChild())
            child->close();
    });
    SetCommandHandler(kIdWindowCascade, [this] { m_area->cascadeSubWindows(); });
    SetCommandHandler(kIdWindowTile, [this] { m_area->tileSubWindows(); });
    SetCommandHandler(kIdWindowArrange, [this] { ArrangeIcons(); });
    connect(m_area, &QMdiArea::subWindowActivated, this, &CMainFrame::OnActiveChildChanged);

    // These two come last: RefreshRecentFiles fills both menu sets, and OnActiveChildChanged shows
    // one of them and writes to the details pane, so all of these must exist.
    RefreshRecentFiles();
    OnActiveChildChanged();
}

CMainFrame::~CMainFrame()
{
    // The document windows go while the frame is whole; their going activates nothing.
    m_area->disconnect(this);
    // Left to the base class, the windows would be deleted only after members such as m_actions
    // are gone. The list is a copy, so windows leaving the area do not disturb the loop.
    qDeleteAll(m_area->subWindowList());
}

// Makes one action per command, shared by both menu sets and the toolbar, so that enabling, check
// mark and shortcut are set in one place.
void CMainFrame::CreateActions()
{
    for (int id : AllCommands()) {
        auto* action = new QAction(QString::fromUtf8(CommandMenuText(id)), this);
        action->setData(id);
        action->setStatusTip(CommandPrompt(id));
        action->setToolTip(CommandTooltip(id));
        action->setIcon(CommandIcon(id));
        action->setIconVisibleInMenu(false);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = action;
        // Shortcuts work whichever menu is shown.
        addAction(action);
    }
    Action(kIdCheckFormat)->setCheckable(true);
    // The recent-file command is only the placeholder of an empty list. It stays disabled because
    // UpdateCommandUi passes over it.
    Action(kIdFileMru)->setEnabled(false);
    for (const AcceleratorResource& accelerator : MainFrameAccelerators())
        Action(accelerator.commandId)->setShortcut(QKeySequence(QString::fromLatin1(accelerator.keys)));
}

// Turns a menu table into popups owned by the frame, and notes where the recent files belong. Each
// table needs a kIdFileMru item, since RefreshRecentFiles uses fileMenu without a check, and each
// command in it must be one of AllCommands.
CMainFrame::MenuSet CMainFrame::BuildMenuSet(int resourceId, const std::vector<MenuResource>& resource)
{
    MenuSet set;
    set.resourceId = resourceId;
    for (const MenuResource& popup : resource) {
        auto* menu = new QMenu(QString::fromUtf8(popup.title), this);
        bool afterRecentSlot = false;
        for (int id : popup.items) {
            if (id == kIdFileMru) {
                // The entries or the placeholder are put in by RefreshRecentFiles.
                set.fileMenu = menu;
                afterRecentSlot = true;
                continue;
            }
            QAction* added = id == kSeparator ? menu->addSeparator() : Action(id);
            if (id != kSeparator)
                menu->addAction(added);
            // Only the first item after the slot becomes the anchor, be it a command or a
            // separator. If the slot ends its menu the anchor stays null, and insertAction then
            // appends.
            if (afterRecentSlot && set.afterRecentFiles == nullptr)
                set.afterRecentFiles = added;
        }
        // Enabling is brought up to date each time a popup opens, so changes that sent no signal
        // to the frame show there too.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
        if (popup.appendsWindowList)
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
        set.menus.push_back(menu);
    }
    return set;
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolbar%1").arg(kIdrMainFrame));
    m_toolBar->setWindowTitle(QStringLiteral("Standard"));
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int id : MainFrameToolbar()) {
        if (id == kSeparator)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(Action(id));
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void CMainFrame::CreateStatusBar()
{
    // The message pane: "Ready" while no prompt covers it.
    auto* idle = new QLabel(UiString(kIdsIdleMessage));
    // A message shown with showMessage hides this label and gives it back when it ends, so nothing
    // here has to restore the idle text. The indicators below are permanent widgets and stay
    // visible throughout.
    statusBar()->addWidget(idle, 1);
    // Qt does not tell the lock states, so the indicators stay dimmed.
    for (int id : {kIdsIndicatorNum, kIdsIndicatorScrl}) {
        auto* indicator = new QLabel(UiString(id));
        indicator->setObjectName(QString::number(id));
        indicator->setAlignment(Qt::AlignCenter);
        indicator->setFrameShape(QFrame::Panel);
        indicator->setFrameShadow(QFrame::Sunken);
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        indicator->setEnabled(false);
        statusBar()->addPermanentWidget(indicator);
    }
}

// Null for an id outside AllCommands. The callers in this class use the result unchecked, so ids
// in the menu, toolbar and accelerator tables must be among AllCommands.
QAction* CMainFrame::Action(int commandId) const
{
    auto found = m_actions.find(commandId);
    return found == m_actions.end() ? nullptr : found->second;
}

// Replaces an earlier handler. The mere presence of an entry enables the command, so an empty
// function does not withdraw it: the command would stay enabled and calling it would throw.
void CMainFrame::SetCommandHandler(int commandId, std::function<void()> handler)
{
    m_handlers[commandId] = std::move(handler);
    UpdateCommandUi();
}

void CMainFrame::SetRecentFileHandler(std::function<void(int)> handler)
{
    m_openRecentFile = std::move(handler);
}

// Null when the area has no current window, or when that window is not a CChildFrame.
CChildFrame* CMainFrame::ActiveChild() const
{
    return qobject_cast<CChildFrame*>(m_area->currentSubWindow());
}

CCADENZORView* CMainFrame::ActiveView() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->View() : nullptr;
}

std::vector<CCADENZORView*> CMainFrame::Views() const
{
    std::vector<CCADENZORView*> views;
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        if (auto* child = qobject_cast<CChildFrame*>(window))
            views.push_back(child->View());
    }
    return views;
}

// To be called once per window, as a second call would connect everything twice. Apart from the
// status text and the folder request, the slots look up the active window afresh instead of using
// the sender, so a change in a background window does not put its selection in the details pane.
void CMainFrame::AttachFrame(CChildFrame* child)
{
    connect(child->View(), &CCADENZORView::SelectionChanged, this, &CMainFrame::UpdateCommandUi);
    connect(child->View(), &CCADENZORView::SelectionChanged, this, &CMainFrame::ShowActiveSelection);
    connect(child->View(), &CCADENZORView::StatusMessage, this, &CMainFrame::ShowStatus);
    connect(child->View(), &CCADENZORView::OpenFolderRequested, this, &CMainFrame::OpenFolderRequested);
    connect(&child->View()->GetDocument(), &CCADENZORDoc::FrameTitlesChanged, this, &CMainFrame::UpdateFrameTitle);
    connect(child, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateFrameTitle);
}

void CMainFrame::OnCommand(int commandId)
{
    // The prompt of the menu entry or button goes with its command: "Ready", or what it reports.
    statusBar()->clearMessage();
    // Convert commands go straight to the active view and never reach m_handlers.
    int target = ConvertTarget(commandId);
    CCADENZORView* view = ActiveView();
    if (target >= 0) {
        if (view)
            view->ConvertSelection(target);
    } else if (NeedsDocumentWindow(commandId) && view == nullptr) {
        return;
    } else if (auto handler = m_handlers.find(commandId); handler != m_handlers.end()) {
        // A copy: the handler may replace itself.
        std::function<void()> run = handler->second;
        // view is not used after this call, as the handler may have closed its window;
        // UpdateCommandUi looks the active view up again.
        run();
    }
    UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi()
{
    CCADENZORView* view = ActiveView();
    for (const auto& [id, action] : m_actions) {
        if (id == kIdFileMru)
            continue;
        int target = ConvertTarget(id);
        // Three cases: a convert command needs something in the view that can go to its target, a
        // window command needs only a view, whether or not it has a handler, and the rest need a
        // handler.
        bool enabled = target >= 0               ? view != nullptr && view->AnyConvertible(target)
                       : NeedsDocumentWindow(id) ? view != nullptr
                                                 : m_handlers.count(id) != 0;
        action->setEnabled(enabled);
    }
    // Qt flips a checkable action by itself when it is triggered. Setting it from the option
    // afterwards keeps the mark true even if the handler left the option unchanged.
    Action(kIdCheckFormat)->setChecked(m_options.checkFormat != 0);
}

void CMainFrame::OnActiveChildChanged()
{
    // While the main window itself is inactive Qt reports no active window; the current one counts.
    ShowMenu(ActiveChild() ? m_documentMenu : m_mainMenu);
    UpdateFrameTitle();
    UpdateCommandUi();
    ShowActiveSelection();
}

void CMainFrame::ShowActiveSelection()
{
    CCADENZORView* view = ActiveView();
    m_details->ShowPath(view ? view->CurrentPath() : QString());
}

// m_shownMenu starts at 0, which matches neither menu set, so the first call fills the bar.
// Clearing the bar does not delete the popups: the frame owns them and they are put back on the
// next switch.
void CMainFrame::ShowMenu(const MenuSet& set)
{
    if (m_shownMenu == set.resourceId)
        return;
    menuBar()->clear();
    for (QMenu* menu : set.menus)
        menuBar()->addMenu(menu);
    m_shownMenu = set.resourceId;
}

// Rebuilds the recent entries in both File menus. Each entry carries its index in the list, so
// this has to run whenever the list changes, or an entry would open the wrong file.
void CMainFrame::RefreshRecentFiles()
{
    // Deleting an action also takes it out of both menus.
    for (QAction* entry : m_recentFileActions)
        delete entry;
    m_recentFileActions.clear();
    for (const MenuSet* set : {&m_mainMenu, &m_documentMenu})
        set->fileMenu->removeAction(Action(kIdFileMru));

    if (m_recentFiles.Count() == 0) {
        for (const MenuSet* set : {&m_mainMenu, &m_documentMenu})
            set->fileMenu->insertAction(set->afterRecentFiles, Action(kIdFileMru));
        return;
    }
    for (int index = 0; index < m_recentFiles.Count(); ++index) {
        auto* entry = new QAction(m_recentFiles.MenuText(index), this);
        entry->setStatusTip(CommandPrompt(kIdFileMru));
        connect(entry, &QAction::triggered, this, [this, index] {
            if (m_openRecentFile)
                m_openRecentFile(index);
            UpdateCommandUi();
        });
        // Each entry goes in before the same anchor and so after the entries already there: 0, 1,
        // 2 come out in that order. Both menus share the one action.
        for (const MenuSet* set : {&m_mainMenu, &m_documentMenu})
            set->fileMenu->insertAction(set->afterRecentFiles, entry);
        m_recentFileActions.push_back(entry);
    }
}

// Rebuilt each time the popup opens, because the entries hold plain pointers to the windows of
// that moment. The separator is kept in the same list, so it goes with them and does not pile up.
void CMainFrame::FillWindowList(QMenu* menu)
{
    for (QAction* entry : m_windowListActions)
        delete entry;
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListActions.push_back(menu->addSeparator());
    for (int index = 0; index < windows.size(); ++index) {
        QMdiSubWindow* window = windows.at(index);
        // A single '&' would be taken as a mnemonic: "A&B" becomes "A&&B" and shows as "A&B".
        QString title = window->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The number is filled in first and the title last, so a "%1" within a title is left
        // alone. The mnemonic is the first digit: window 10 reads "&10" and shares the 1 with
        // window 1.
        QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(index + 1).arg(title));
        entry->setStatusTip(UiString(kIdsActivateWindow));
        entry->setCheckable(true);
        entry->setChecked(window == m_area->currentSubWindow());
        connect(entry, &QAction::triggered, this, [this, window] { m_area->setActiveSubWindow(window); });
        m_windowListActions.push_back(entry);
    }
}

// Depends on the active window, its maximised state and its document's title, so a change in any
// of the three has to lead here.
void CMainFrame::UpdateFrameTitle()
{
    CChildFrame* child = ActiveChild();
    QString title = UiString(kIdsMainFrameTitle);
    // A maximised window adds its own title in brackets.
    if (child && !child->isMaximized())
        title += QStringLiteral(" - ") + child->View()->GetDocument().GetTitle();
    setWindowTitle(title);
}

void CMainFrame::ArrangeIcons()
{
    // Minimised windows in a row along the bottom edge of the area, in window order.
    int x = 0;
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        if (!window->isMinimized())
            continue;
        // With a viewport 500 high and two minimised windows of 160 by 30, they land at (0, 470)
        // and (160, 470).
        window->move(x, m_area->viewport()->height() - window->height());
        x += window->width();
    }
}

// Goes to every document window, not just the active one; EndModalState does the same.
void CMainFrame::BeginModalState()
{
    for (CCADENZORView* view : Views())
        view->BeginModalState();
}

void CMainFrame::EndModalState()
{
    for (CCADENZORView* view : Views())
        view->EndModalState();
}

// A new text replaces the last one. OnCommand clears the bar before it runs a command, so what the
// command reports here stays.
void CMainFrame::ShowStatus(const QString& text)
{
    statusBar()->showMessage(text, kStatusMs);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Unless the drag is accepted here, Qt delivers no drop, so a drag without local files never
    // reaches dropEvent.
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The program the files were dragged from may still be the active one, so the frame comes
    // forward before the paths are handed on.
    activateWindow();
    emit FilesDropped(paths);
}
