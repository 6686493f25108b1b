// The list window's rows: order, filter and the text of each cell.
#include "app/ui/FileListModel.h"

#include "app/model/FormatProbe.h"
#include "app/model/MidiFileList.h"
#include "app/ui/PathText.h"

#include <QLocale>

#include <algorithm>
#include <cctype>

namespace {

constexpr int kSecondsPerMinute = 60;

// The first and third keep the titles of the two sort buttons the list had.
const char* const kHeaders[] = {"Filename", "Folder", "Format", "Size", "Tracks", "Duration"};

char Lower(char c)
{
    // std::tolower is undefined for negative values other than EOF, and a plain char from a
    // non-ASCII path byte can be negative, hence the cast.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

QString DurationText(float seconds)
{
    // Rounded to whole seconds before the split, so that 59.6 becomes 60 and shows as "1:00", not
    // "0:60". Minutes are not carried into hours: 3600 seconds show as "60:00".
    const int whole = static_cast<int>(seconds + 0.5f);
    return QStringLiteral("%1:%2")
        .arg(whole / kSecondsPerMinute)
        .arg(whole % kSecondsPerMinute, 2, 10, QLatin1Char('0'));
}

}  // namespace

FileListModel::FileListModel(const MidiFileList& list, QObject* parent) : QAbstractTableModel(parent), m_list(list) {}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // In a table model only the invisible root has children; a valid parent is a cell and has
    // none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return QVariant();
    const int entry = m_rows[index.row()];
    const std::string& path = m_list.PathAt(entry);
    const unsigned char code = m_list.FormatAt(entry);
    const MidiFileList::Details& details = m_list.DetailsAt(entry);
    // These roles answer without regard to the text of the column; only DisplayRole goes on to the
    // second switch.
    switch (role) {
    case kEntryRole:
        return entry;
    case kPathRole:
        return FromStdString(path);
    case Qt::ToolTipRole: {
        QString tip = FromStdString(path);
        const std::string error = m_list.ReadErrorAt(entry);
        return error.empty() ? tip : tip + QLatin1Char('\n') + QString::fromStdString(error);
    }
    case Qt::TextAlignmentRole:
        return index.column() >= kSizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return QVariant();
    }
    switch (index.column()) {
    case kNameColumn:
        return FromStdString(path.substr(m_nameStart[entry]));
    case kFolderColumn:
        return FromStdString(FolderOf(entry));
    case kFormatColumn:
        // Every stored code from 3 up is "error".
        return code <= kFormat2 ? QString::number(code) : QStringLiteral("error");
    case kSizeColumn:
        // A negative size, track count or duration means the value is not known, and the cell
        // stays blank; zero is shown as a value. The traditional format counts in steps of 1024,
        // so 1536 bytes come out as 1.5 of the kilobyte unit.
        return details.bytes < 0 ? QString()
                                 : QLocale().formattedDataSize(details.bytes, 1, QLocale::DataSizeTraditionalFormat);
    case kTracksColumn:
        return details.tracks < 0 ? QString() : QString::number(details.tracks);
    case kDurationColumn:
        return details.seconds < 0 ? QString() : DurationText(details.seconds);
    default:
        return QVariant();
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kHeaders[section]);
    if (role == Qt::InitialSortOrderRole)
        return Qt::AscendingOrder;
    // Over the numbers, the titles stand right as the numbers do.
    if (role == Qt::TextAlignmentRole)
        return section >= kSizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    return QVariant();
}

void FileListModel::Refresh()
{
    // All changes to the rows lie between the begin and end calls, as views drop their indexes and
    // reread the model on a reset. Row numbers held from before are void afterwards; entry numbers
    // stay good.
    beginResetModel();
    // Entries are only ever appended and their paths never change, so only new ones are looked at.
    for (int entry = static_cast<int>(m_nameStart.size()); entry < m_list.Count(); ++entry) {
        // The offset is one past the last separator: 3 for "/m/a.mid", so the folder part "/m/"
        // keeps its separator. A path without one is all name, with offset 0.
        const size_t separator = m_list.PathAt(entry).rfind('/');
        m_nameStart.push_back(separator == std::string::npos ? 0 : static_cast<uint32_t>(separator + 1));
    }
    m_rows.clear();
    for (int entry = 0; entry < m_list.Count(); ++entry)
        if (Matches(entry))
            m_rows.push_back(entry);
    // Descending order swaps the arguments instead of negating the result: with a negation, two
    // equal entries would each come before the other, which std::stable_sort does not allow. Equal
    // entries thus keep document order in both directions.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this](int a, int b) { return m_sortOrder == Qt::AscendingOrder ? Less(a, b) : Less(b, a); });
    // The inverse of m_rows: with three entries and rows {2, 0} it becomes {1, -1, 0}, entry 1
    // being filtered out.
    m_rowOf.assign(static_cast<size_t>(m_list.Count()), -1);
    for (size_t row = 0; row < m_rows.size(); ++row)
        m_rowOf[static_cast<size_t>(m_rows[row])] = static_cast<int>(row);
    endResetModel();
}

void FileListModel::SetOrder(int column, Qt::SortOrder order)
{
    // Only stored here, as is the filter in SetFilter; the rows change at the next Refresh.
    m_sortColumn = column;
    m_sortOrder = order;
}

void FileListModel::SetFilter(const QString& text)
{
    m_filter = ToStdString(text);
    // Lowered once here, so that Matches has to lower only the bytes of the path.
    std::transform(m_filter.begin(), m_filter.end(), m_filter.begin(), Lower);
}

int FileListModel::RowOf(int entry) const
{
    // The bounds check also covers entries appended since the last Refresh, which have no row yet
    // and give -1.
    return entry >= 0 && entry < static_cast<int>(m_rowOf.size()) ? m_rowOf[static_cast<size_t>(entry)] : -1;
}

bool FileListModel::AnyTracks() const
{
    for (int entry = 0; entry < m_list.Count(); ++entry)
        if (m_list.DetailsAt(entry).tracks >= 0)
            return true;
    return false;
}

bool FileListModel::AllIn(const std::string& folder) const
{
    // Equal lengths rule out subfolders: for "/m/" the name must start at 3, while in "/m/x/b.mid"
    // it starts at 5. m_nameStart is indexed unchecked, so Refresh must have run since the last
    // entry was added. An empty list gives true.
    for (int entry = 0; entry < m_list.Count(); ++entry)
        if (m_nameStart[entry] != folder.size() || m_list.PathAt(entry).compare(0, folder.size(), folder) != 0)
            return false;
    return true;
}

bool FileListModel::Less(int a, int b) const
{
    // By name the whole path counts, so that the files of one folder stay together and the
    // order is the byte order of the paths; ties go by the other key, then by document order.
    const std::string& pathA = m_list.PathAt(a);
    const std::string& pathB = m_list.PathAt(b);
    const int byCode = static_cast<int>(m_list.FormatAt(a)) - static_cast<int>(m_list.FormatAt(b));
    const MidiFileList::Details& detailsA = m_list.DetailsAt(a);
    const MidiFileList::Details& detailsB = m_list.DetailsAt(b);
    int order = 0;
    // The name column has no case of its own: order stays 0 and the whole path decides below.
    switch (m_sortColumn) {
    case kFolderColumn:
        // std::string compares its bytes as unsigned char.
        order = pathA.compare(0, m_nameStart[a], pathB, 0, m_nameStart[b]);
        break;
    case kFormatColumn:
        order = byCode;
        break;
    case kSizeColumn:
        // Two comparisons give -1, 0 or 1 without narrowing a difference to int. Unknown values
        // are negative, so in ascending order they come before the known ones.
        order = (detailsA.bytes > detailsB.bytes) - (detailsA.bytes < detailsB.bytes);
        break;
    case kTracksColumn:
        order = (detailsA.tracks > detailsB.tracks) - (detailsA.tracks < detailsB.tracks);
        break;
    case kDurationColumn:
        order = (detailsA.seconds > detailsB.seconds) - (detailsA.seconds < detailsB.seconds);
        break;
    default:
        break;
    }
    // Reached by equal keys of each column, so two files of one size stand in path order. The
    // format code matters only when the same path is listed twice.
    if (order == 0)
        order = pathA.compare(pathB);
    if (order == 0)
        order = byCode;
    return order < 0;
}

bool FileListModel::Matches(int entry) const
{
    if (m_filter.empty())
        return true;
    const std::string& path = m_list.PathAt(entry);
    // The search starts at the file name, so "live" finds "/m/Live.mid" but not "/live/a.mid". The
    // extension counts as part of the name.
    auto found = std::search(path.begin() + m_nameStart[entry], path.end(), m_filter.begin(), m_filter.end(),
                             [](char inPath, char inFilter) { return Lower(inPath) == inFilter; });
    return found != path.end();
}

std::string FileListModel::FolderOf(int entry) const
{
    // Keeps the closing separator, and is empty for a path without one.
    return m_list.PathAt(entry).substr(0, m_nameStart[entry]);
}
