// The file list view: a table on the list model, its header, filter and context menu, and the
// convert command's batch with progress and outcome.
#include "app/ui/CadenzorView.h"

#include "app/model/FormatProbe.h"
#include "app/model/OutcomeReport.h"
#include "app/ui/BatchProgress.h"
#include "app/ui/CadenzorDoc.h"
#include "app/ui/FailureDialog.h"
#include "app/ui/FileListModel.h"
#include "app/ui/ModalUi.h"
#include "app/ui/PathText.h"
#include "app/ui/ResourceIds.h"
#include "app/ui/Resources.h"
#include "app/ui/UiStrings.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shows a document's entries as table rows and runs conversions on the selected ones. Rows are
// passing positions that change with the filter and the sort order, so selections and batches are
// carried as document indices and mapped through the model's EntryAt and RowOf. A change of filter
// or order goes to the model first and then through OnUpdate, which refreshes the rows, restores
// the selection and fits the columns. ConvertSelection works through the indices one by one under
// a progress dialog and reports once the batch has ended.
constexpr int kMargin = 4;
// Column widths in average characters, at least their header's; the name takes what is left,
// but no less than kNameChars: a narrower window scrolls sideways instead.
constexpr int kNameChars = 24;
constexpr int kFolderChars = 36;
constexpr int kFormatChars = 7;
constexpr int kSizeChars = 10;
constexpr int kTracksChars = 7;
constexpr int kDurationChars = 9;
constexpr int kSortIndicatorRoom = 28;  // pixels beside a header's text for the sort arrow

// CreateContextMenu indexes this by target format, so the commands must stay in the order of the
// formats.
const int kConvertCommands[] = {kIdConvertTo0, kIdConvertTo1, kIdConvertTo2};

}  // namespace

// Registers with the document last, when the widgets and the model that OnUpdate works on are in
// place. The first rebuild and the column widths are left to OnInitialUpdate.
CCADENZORView::CCADENZORView(CCADENZORDoc& document, ModalUi& modalUi, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_modalUi(modalUi),
      m_filter(new QLineEdit(this)),
      m_list(new QTreeView(this)),
      m_model(new FileListModel(document.List(), this)),
      m_progressDelayMs(BatchProgress::kShowAfterMs)
{
    setObjectName(QString::number(kIddFileListForm));
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter by name"));
    m_filter->setClearButtonEnabled(true);

    m_list->setObjectName(QString::number(kIdcFileList));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // One height for every row, so that a long list is laid out without measuring each row.
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setAlternatingRowColors(true);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = m_list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The tree view's own sorting stays off: the arrow only mirrors the order the model keeps, and
    // OnHeaderClicked changes both together.
    header->setSortIndicator(m_model->SortColumn(), m_model->SortOrder());
    // Spare width belongs to the name column, which FitNameColumn stretches; a stretched last
    // column would compete for it.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    setFocusProxy(m_list);
    m_list->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 1);

    connect(header, &QHeaderView::sectionClicked, this, &CCADENZORView::OnHeaderClicked);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->SetFilter(text);
        OnUpdate();
    });
    // setModel installs the selection model, so this connection has to come after it; another
    // setModel would leave it tied to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CCADENZORView::SelectionChanged);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // exec returns only after the slot of a chosen action has run, a whole conversion
        // included, so the menu can be deleted right behind it.
        QMenu* menu = CreateContextMenu();
        menu->exec(m_list->viewport()->mapToGlobal(at));
        delete menu;
    });
    m_document.AddView(this);
}

CCADENZORView::~CCADENZORView()
{
    // The reference is used even here, so the document has to outlive its views. When this is the
    // last view, the call ends in LastViewClosed.
    m_document.RemoveView(this);
}

void CCADENZORView::OnInitialUpdate()
{
    // The name column is absent because FitNameColumn sets its width from what these leave.
    const struct {
        int column;
        int chars;
    } widths[] = {{FileListModel::kFolderColumn, kFolderChars},
                  {FileListModel::kFormatColumn, kFormatChars},
                  {FileListModel::kSizeColumn, kSizeChars},
                  {FileListModel::kTracksColumn, kTracksChars},
                  {FileListModel::kDurationColumn, kDurationChars}};
    const QFontMetrics metrics = m_list->header()->fontMetrics();
    for (const auto& width : widths) {
        const QString title = m_model->headerData(width.column, Qt::Horizontal).toString();
        // With characters of 7 pixels on average, 7 characters give 49; a header text 40 pixels
        // wide needs 40 + 28 = 68, so the column gets 68.
        m_list->setColumnWidth(width.column, std::max(width.chars * metrics.averageCharWidth(),
                                                      metrics.horizontalAdvance(title) + kSortIndicatorRoom));
    }
    // Comes after the widths, since it ends in FitNameColumn, which subtracts them from the list's
    // width.
    OnUpdate();
}

bool CCADENZORView::eventFilter(QObject* watched, QEvent* event)
{
    // The rows' own area, not this widget: when a window is first shown this widget learns its
    // size before the list does.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        FitNameColumn();
    // The resize is only observed, and the list still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void CCADENZORView::FitNameColumn()
{
    QHeaderView* header = m_list->header();
    int others = 0;
    for (int column = 0; column < FileListModel::kColumnCount; ++column)
        if (column != FileListModel::kNameColumn && !header->isSectionHidden(column))
            others += header->sectionSize(column);
    // With characters of 7 pixels the least width is 24 * 7 = 168. If the other columns take 400,
    // a viewport of 600 leaves 200 and the name stretches; one of 500 leaves 100, so the name is
    // held at 168 and the list scrolls.
    const int least = kNameChars * fontMetrics().averageCharWidth();
    const bool room = m_list->viewport()->width() - others >= least;
    // The mode has to change before the size: a section in Stretch mode is sized by the header and
    // ignores resizeSection.
    header->setSectionResizeMode(FileListModel::kNameColumn, room ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (!room)
        header->resizeSection(FileListModel::kNameColumn, least);
}

void CCADENZORView::OnUpdate()
{
    // Must be read before Refresh, while the selected rows still match the entries the model maps
    // them to.
    const std::vector<int> selected = SelectedEntries();
    m_model->Refresh();
    SelectEntries(selected);
    // A list of one row shows it selected, so that its convert commands are ready at once.
    if (m_model->rowCount() == 1 && selected.empty())
        SelectEntries({m_model->EntryAt(0)});
    // Follows Refresh because the choice of columns depends on the rows now in the model.
    UpdateColumns();
}

void CCADENZORView::UpdateColumns()
{
    // A Browse list names its folder in the title; a row elsewhere (a song file under another
    // prefix) brings the column back.
    const std::string& directory = m_document.ListedDirectory();
    m_list->setColumnHidden(FileListModel::kFolderColumn, !directory.empty() && m_model->AllIn(directory));
    // Tracks and duration share one condition, so the two columns come and go together.
    const bool tracks = m_model->AnyTracks();
    m_list->setColumnHidden(FileListModel::kTracksColumn, !tracks);
    m_list->setColumnHidden(FileListModel::kDurationColumn, !tracks);
    // Hiding or showing a column changes the room left for the name, so the fit comes last.
    FitNameColumn();
}

// Clicks on one column alternate between ascending and descending; a click on another column
// starts with ascending.
void CCADENZORView::OnHeaderClicked(int column)
{
    // A second click on the column in force turns the order round.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (column == m_model->SortColumn() && m_model->SortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    m_model->SetOrder(column, order);
    m_list->header()->setSortIndicator(column, order);
    OnUpdate();
}

std::vector<int> CCADENZORView::SelectedEntries() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // Ranges come in the order they were selected, not from top to bottom: 5-6 followed by 2-3 has
    // to yield 2, 3, 5, 6. Removing duplicates keeps a row covered by two ranges from being
    // converted twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> entries;
    entries.reserve(rows.size());
    for (int row : rows)
        entries.push_back(m_model->EntryAt(row));
    return entries;
}

void CCADENZORView::SelectEntries(const std::vector<int>& entries)
{
    std::vector<int> rows;
    rows.reserve(entries.size());
    // An entry without a row, for instance one the filter leaves out, is dropped here. OnUpdate
    // therefore forgets its selection, and clearing the filter later does not bring it back.
    for (int entry : entries)
        if (int row = m_model->RowOf(entry); row >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // Runs of rows as one range each, so that a large selection costs few ranges.
    QItemSelection selection;
    const int lastColumn = FileListModel::kColumnCount - 1;
    // Rows 2, 3, 4, 7 become the ranges 2-4 and 7-7. This relies on the rows being sorted.
    for (size_t at = 0; at < rows.size();) {
        size_t end = at + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        selection.append(QItemSelectionRange(m_model->index(rows[at], 0), m_model->index(rows[end - 1], lastColumn)));
        at = end;
    }
    QItemSelectionModel* model = m_list->selectionModel();
    // Replaces the selection as a whole, so an empty list of entries clears it.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    // The topmost row becomes the current one for the keyboard; NoUpdate keeps this from altering
    // the selection just made.
    if (!rows.empty())
        model->setCurrentIndex(m_model->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
}

QString CCADENZORView::CurrentPath() const
{
    const QItemSelection selection = m_list->selectionModel()->selection();
    // Two selected rows appear either as one range of height 2 or as two ranges, so both the count
    // and the height are tested.
    if (selection.size() != 1 || selection.front().height() != 1)
        return QString();
    return FromStdString(m_document.List().PathAt(m_model->EntryAt(selection.front().top())));
}

void CCADENZORView::ConvertSelection(int target)
{
    // Taken once for the whole batch: the list can update this view while files are converted,
    // which may move the rows and change the selection.
    const std::vector<int> entries = SelectedEntries();
    if (entries.empty()) {
        m_modalUi.ShowMessage(window(), UiString(kIdsSelectionRequired));
        OnUpdate();
        return;
    }
    const int total = static_cast<int>(entries.size());
    OutcomeCounts counts;
    QStringList failures;
    int done = 0;
    {
        // The enclosing block destroys the progress dialog before the list is rebuilt and the
        // failure dialog can open.
        BatchProgress progress(window(), QStringLiteral("Converting to format %1").arg(target), m_progressDelayMs);
        while (done < total && progress.NextFile(done, total, m_document.List().PathAt(entries[done]))) {
            // The entry counts as done whether or not it succeeds, and also when its outcome stops
            // the batch. When NextFile ends the loop instead, the entry it was asked about stays
            // uncounted.
            const ConversionOutcome outcome = m_document.ConvertEntry(entries[done++], target);
            counts.Add(outcome);
            if (outcome.result == ConversionResult::Failed)
                failures.append(QString::fromStdString(FailureReason(outcome)));
            if (outcome.stopBatch)
                break;
        }
    }
    OnUpdate();

    QString summary = QString::fromStdString(counts.Summary());
    if (total == 1 && counts.converted == 1)
        summary = QStringLiteral("%1 converted to format %2")
                      .arg(FromStdString(m_document.List().PathAt(entries[0])))
                      .arg(target);
    // If the third of 5 entries stops the batch, done is 3 and the summary reports 2 not
    // converted.
    if (done < total)
        summary += QStringLiteral("; stopped, %1 not converted").arg(total - done);
    // Sent ahead of the failure dialog, so that the summary does not wait for the user to close
    // it.
    emit StatusMessage(summary);
    if (!failures.isEmpty()) {
        CFailureDialog dialog(failures, window());
        m_modalUi.ExecDialog(dialog);
    }
}

bool CCADENZORView::AnyConvertible(int target) const
{
    const MidiFileList& entries = m_document.List();
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            unsigned char code = entries.FormatAt(m_model->EntryAt(row));
            // Codes above kFormat2 never count as convertible. A single selected row of format 1
            // enables the targets 0 and 2 but not 1; adding a row of format 0 enables all three.
            if (code <= kFormat2 && code != target)
                return true;
        }
    }
    return false;
}

QMenu* CCADENZORView::CreateContextMenu()
{
    // The caller deletes the menu after use; the parent only covers a menu still there when the
    // view is destroyed.
    auto* menu = new QMenu(this);
    for (int target = kFormat0; target <= kFormat2; ++target) {
        QAction* convert = menu->addAction(QString::fromUtf8(CommandMenuText(kConvertCommands[target])));
        convert->setEnabled(AnyConvertible(target));
        connect(convert, &QAction::triggered, this, [this, target] { ConvertSelection(target); });
    }
    menu->addSeparator();
    // The two path actions keep the paths selected when the menu is built, whereas the convert
    // actions read the selection when triggered.
    const std::vector<int> entries = SelectedEntries();
    QStringList paths;
    for (int entry : entries)
        paths.append(FromStdString(m_document.List().PathAt(entry)));
    QAction* openFolder = menu->addAction(QStringLiteral("Open containing folder"));
    // Only the topmost path is used, and disabling the action for an empty selection keeps front()
    // from being called on an empty list.
    openFolder->setEnabled(!paths.isEmpty());
    connect(openFolder, &QAction::triggered, this,
            [this, paths] { emit OpenFolderRequested(QFileInfo(paths.front()).absolutePath()); });
    QAction* copy = menu->addAction(QStringLiteral("Copy path"));
    copy->setEnabled(!paths.isEmpty());
    connect(copy, &QAction::triggered, this,
            [paths] { QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n'))); });
    return menu;
}

void CCADENZORView::BeginModalState()
{
    // Calls are not counted: a single EndModalState enables the view again, however many calls
    // came before it.
    setEnabled(false);
}

void CCADENZORView::EndModalState()
{
    setEnabled(true);
}
