// The application under test: started on a profile in a test directory, with the scripted modal
// interface, and torn down with every window it made. Helpers read its windows back.
#pragma once

#include "app/ui/CadenzorApp.h"
#include "app/ui/CadenzorDoc.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentTemplate.h"
#include "app/ui/FileListModel.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ResourceIds.h"
#include "tests/ui/ScriptedModalUi.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <string>

class AppHarness {
public:
    // The profile and the help documents live in directory; opener opens the documents.
    explicit AppHarness(const std::string& directory, const QStringList& files = {},
                        const QString& opener = QStringLiteral("true"))
    {
        QString base = QString::fromStdString(directory);
        AppEnvironment environment{base + QStringLiteral("/cadenzor.ini"), base + QLatin1Char('/'), opener, QString()};
        m_app = std::make_unique<CCADENZORApp>(environment, ui);
        m_started = m_app->InitInstance(files);
    }
    ~AppHarness() { Exit(); }
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    bool Started() const { return m_started; }
    CCADENZORApp& App() { return *m_app; }
    CMainFrame& Frame() { return *m_app->MainFrame(); }

    // Runs a command as the menu or the toolbar would.
    void Trigger(int commandId) { Frame().Action(commandId)->trigger(); }

    // Exit, and the windows gone.
    void Exit()
    {
        if (!m_app)
            return;
        m_app->ExitInstance();
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedModalUi ui;

private:
    std::unique_ptr<CCADENZORApp> m_app;
    bool m_started = false;
};

// The document window that holds view.
inline QMdiSubWindow* FrameOf(CCADENZORView* view)
{
    QWidget* widget = view;
    while (widget && !qobject_cast<QMdiSubWindow*>(widget))
        widget = widget->parentWidget();
    return qobject_cast<QMdiSubWindow*>(widget);
}

inline QTreeView* ListBoxOf(CCADENZORView* view)
{
    return view->findChild<QTreeView*>(QString::number(kIdcFileList));
}

// Each row as "whole path<tab>format", top to bottom.
inline QStringList RowTexts(CCADENZORView* view)
{
    QStringList rows;
    QAbstractItemModel* model = ListBoxOf(view)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data(FileListModel::kPathRole).toString() + QLatin1Char('\t') +
                    model->index(row, FileListModel::kFormatColumn).data().toString());
    return rows;
}

// The rows selected, top to bottom.
inline QList<int> SelectedRows(CCADENZORView* view)
{
    QList<int> rows;
    for (const QModelIndex& index : ListBoxOf(view)->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

inline void SelectRows(CCADENZORView* view, std::initializer_list<int> rows)
{
    QTreeView* list = ListBoxOf(view);
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// One line per popup: "title: item | item | -" where "-" is a separator and "(grayed)" marks a
// disabled entry.
inline QStringList MenuLayout(QMenuBar* bar)
{
    QStringList layout;
    for (QAction* popup : bar->actions()) {
        QStringList items;
        emit popup->menu()->aboutToShow();
        for (QAction* item : popup->menu()->actions()) {
            if (item->isSeparator())
                items.append(QStringLiteral("-"));
            else
                items.append(item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (grayed)")));
        }
        layout.append(popup->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | ")));
    }
    return layout;
}

// The std::string of a test directory's file, as a QString.
inline QString QPath(const std::string& path)
{
    return QString::fromStdString(path);
}
