// The rows of a list window: a table over the document's file list, sorted by one column and
// narrowed by a filter on the file name, with no copy of the entries beyond their order.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class MidiFileList;

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kNameColumn,
        kFolderColumn,
        kFormatColumn,
        kSizeColumn,
        kTracksColumn,
        kDurationColumn,
        kColumnCount
    };
    // The entry's index in the document, and its whole path.
    static constexpr int kEntryRole = Qt::UserRole;
    static constexpr int kPathRole = Qt::UserRole + 1;

    explicit FileListModel(const MidiFileList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes the list as it is now: new entries, new codes, the order and the filter applied.
    void Refresh();
    void SetOrder(int column, Qt::SortOrder order);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    // Rows whose file name holds text, in any letter case; empty for every row.
    void SetFilter(const QString& text);

    int EntryAt(int row) const { return m_rows[row]; }
    // The row that shows the entry, or -1 when the filter hides it.
    int RowOf(int entry) const;
    // Whether any entry has what the column shows (tracks and playing time need the full read).
    bool AnyTracks() const;
    // Whether every entry lies directly in folder (a path ending in a separator).
    bool AllIn(const std::string& folder) const;

private:
    bool Less(int a, int b) const;
    bool Matches(int entry) const;
    std::string FolderOf(int entry) const;

    const MidiFileList& m_list;
    std::vector<int> m_rows;            // entries in the order shown
    std::vector<int> m_rowOf;           // per entry its row, -1 while filtered out
    std::vector<uint32_t> m_nameStart;  // per entry the offset of the file name in its path
    int m_sortColumn = kNameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::string m_filter;  // in lower case
};
