// The file list view: the document's list as a table that fills its window (name, folder,
// format and what the probe found out), sorted by a header click, narrowed by a filter on the
// name, and the three convert commands for the selected rows with their progress and outcome.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class CCADENZORDoc;
class FileListModel;
class ModalUi;
class QLineEdit;
class QMenu;
class QTreeView;

class CCADENZORView : public QWidget {
    Q_OBJECT
public:
    CCADENZORView(CCADENZORDoc& document, ModalUi& modalUi, QWidget* parent = nullptr);
    ~CCADENZORView() override;

    CCADENZORDoc& GetDocument() const { return m_document; }
    QTreeView* List() const { return m_list; }
    FileListModel* Model() const { return m_model; }

    // The first rebuild and the columns' widths.
    void OnInitialUpdate();
    // Rebuilds the rows from the document; the selected entries stay selected.
    void OnUpdate();

    // Converts the entries of the selected rows (top to bottom) to target with a progress
    // dialog, then rebuilds and reports the outcome: a summary in the status bar, the failures
    // with their reasons in a dialog.
    void ConvertSelection(int target);
    // Whether a selected row's entry has a format other than target.
    bool AnyConvertible(int target) const;
    // The path of the one selected row; empty when none or several are selected.
    QString CurrentPath() const;
    // The document indices of the selected rows, top to bottom.
    std::vector<int> SelectedEntries() const;
    void SelectEntries(const std::vector<int>& entries);

    // The menu of the rows: convert to 0, 1, 2, open the containing folder, copy the paths.
    QMenu* CreateContextMenu();
    // How long a command runs before its progress dialog shows; tests make it 0.
    void SetProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }

    void BeginModalState();
    void EndModalState();

signals:
    void SelectionChanged();
    // A command's outcome for the status bar.
    void StatusMessage(const QString& text);
    void OpenFolderRequested(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnHeaderClicked(int column);
    void UpdateColumns();
    // The name takes the room the other columns leave, down to a least width.
    void FitNameColumn();

    CCADENZORDoc& m_document;
    ModalUi& m_modalUi;
    QLineEdit* m_filter;
    QTreeView* m_list;
    FileListModel* m_model;
    int m_progressDelayMs;
};
