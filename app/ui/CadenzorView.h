// The file list view (form 130): the document's list as rows of path and format, sorted by
// name or by format, and the three convert commands for the selected rows.
#pragma once

#include <QWidget>

#include <string>

class CCADENZORDoc;
class ModalUi;
class QListWidget;
class QPushButton;
class TabStopDelegate;

class CCADENZORView : public QWidget {
    Q_OBJECT
public:
    CCADENZORView(CCADENZORDoc& document, ModalUi& modalUi, QWidget* parent = nullptr);
    ~CCADENZORView() override;

    CCADENZORDoc& GetDocument() const { return m_document; }

    // The first rebuild, then the tab stop of the format column.
    void OnInitialUpdate();
    // Rebuilds the rows from the document.
    void OnUpdate();

    // The sort order of two entries: negative, zero or positive.
    int CompareEntries(const std::string& pathA, unsigned char codeA, const std::string& pathB,
                       unsigned char codeB) const;
    // Converts the entries of the selected rows to target, then rebuilds.
    void ConvertSelection(int target);
    // Whether a selected row's entry has a format other than target.
    bool AnyConvertible(int target) const;
    // The path of the one selected row; empty when no row or several are selected.
    QString CurrentPath() const;

    void BeginModalState();
    void EndModalState();

    int m_bSortByName = 1;

signals:
    void SelectionChanged();

private:
    void OnFilenameHeader();
    void OnFormatHeader();
    void SetTabStop();

    CCADENZORDoc& m_document;
    ModalUi& m_modalUi;
    QPushButton* m_filenameHeader;
    QPushButton* m_formatHeader;
    QListWidget* m_list;
    TabStopDelegate* m_delegate;
};
