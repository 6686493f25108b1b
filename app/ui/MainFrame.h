// The main frame: the window area of the document windows, menu 128 or 129 by whether a
// document window is active, the toolbar, the status bar, the command table with its enabling,
// and files dropped on it.
#pragma once

#include "app/model/ListOptions.h"
#include "app/ui/Resources.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class CCADENZORView;
class CChildFrame;
class DetailsPane;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class RecentFileList;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // options: the check option is shown checked in the menu; recentFiles: the entries of the File menu.
    CMainFrame(const ListOptions& options, const RecentFileList& recentFiles, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_area; }
    QToolBar* ToolBar() const { return m_toolBar; }
    DetailsPane* Details() const { return m_details; }
    QAction* Action(int commandId) const;
    // The resource id of the menu shown: 128 or 129.
    int ShownMenu() const { return m_shownMenu; }

    // Handlers of the commands the application carries out; a command without one is disabled.
    void SetCommandHandler(int commandId, std::function<void()> handler);
    void SetRecentFileHandler(std::function<void(int index)> handler);

    CChildFrame* ActiveChild() const;
    CCADENZORView* ActiveView() const;
    std::vector<CCADENZORView*> Views() const;

    // Follows a new document window: its view's selection, its document's title, its state.
    void AttachFrame(CChildFrame* child);
    void UpdateCommandUi();
    void RefreshRecentFiles();

    void BeginModalState();
    void EndModalState();

    // An outcome in the message pane, until it times out or a prompt covers it.
    void ShowStatus(const QString& text);

signals:
    void FilesDropped(const QStringList& paths);
    void OpenFolderRequested(const QString& folder);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct MenuSet {
        int resourceId = 0;
        std::vector<QMenu*> menus;
        QMenu* fileMenu = nullptr;
        QAction* afterRecentFiles = nullptr;  // the recent entries go before it
    };

    void CreateActions();
    MenuSet BuildMenuSet(int resourceId, const std::vector<MenuResource>& resource);
    void CreateToolBar();
    void CreateStatusBar();
    void OnCommand(int commandId);
    void OnActiveChildChanged();
    void ShowMenu(const MenuSet& set);
    void FillWindowList(QMenu* menu);
    void UpdateFrameTitle();
    void ArrangeIcons();
    // The details pane follows the selection of the active document window.
    void ShowActiveSelection();

    const ListOptions& m_options;
    const RecentFileList& m_recentFiles;
    QMdiArea* m_area;
    QToolBar* m_toolBar = nullptr;
    DetailsPane* m_details = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    std::function<void(int)> m_openRecentFile;
    MenuSet m_mainMenu;
    MenuSet m_documentMenu;
    int m_shownMenu = 0;
    std::vector<QAction*> m_recentFileActions;
    std::vector<QAction*> m_windowListActions;
};
