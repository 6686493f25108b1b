// The file list view, laid out in dialog units of its font.
#include "CadenzorView.h"

#include "CadenzorDoc.h"
#include "DialogUnits.h"
#include "FormatProbe.h"
#include "ModalUi.h"
#include "PathText.h"
#include "ResourceIds.h"
#include "TabStopDelegate.h"
#include "UiStrings.h"

#include <QListWidget>
#include <QPushButton>

#include <vector>

namespace {

constexpr int kFormWidth = 261;
constexpr int kFormHeight = 126;
constexpr int kDocumentIndexRole = Qt::UserRole;

// "%s\t%d" for a format, "%s\terror" for every other stored code.
QString RowText(const std::string& path, unsigned char code)
{
    QString format = code <= kFormat2 ? QString::number(code) : QStringLiteral("error");
    return FromStdString(path) + QLatin1Char('\t') + format;
}

}  // namespace

CCADENZORView::CCADENZORView(CCADENZORDoc& document, ModalUi& modalUi, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_modalUi(modalUi),
      m_filenameHeader(new QPushButton(QStringLiteral("Filename"), this)),
      m_formatHeader(new QPushButton(QStringLiteral("Format"), this)),
      m_list(new QListWidget(this)),
      m_delegate(new TabStopDelegate(this))
{
    setObjectName(QString::number(kIddFileListForm));
    DialogUnits units(font());
    setFixedSize(units.Size(kFormWidth, kFormHeight));

    m_filenameHeader->setObjectName(QString::number(kIdcFilenameHeader));
    m_filenameHeader->setGeometry(units.Rect(7, 7, 193, 14));
    m_formatHeader->setObjectName(QString::number(kIdcFormatHeader));
    m_formatHeader->setGeometry(units.Rect(201, 7, 53, 14));
    for (QPushButton* header : {m_filenameHeader, m_formatHeader}) {
        header->setAutoDefault(false);
        header->setFocusPolicy(Qt::NoFocus);
    }

    m_list->setObjectName(QString::number(kIdcFileList));
    m_list->setGeometry(units.Rect(7, 20, 247, 99));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSortingEnabled(false);
    m_list->setItemDelegate(m_delegate);
    setFocusProxy(m_list);

    connect(m_filenameHeader, &QPushButton::clicked, this, &CCADENZORView::OnFilenameHeader);
    connect(m_formatHeader, &QPushButton::clicked, this, &CCADENZORView::OnFormatHeader);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CCADENZORView::SelectionChanged);
    m_document.AddView(this);
}

CCADENZORView::~CCADENZORView()
{
    m_document.RemoveView(this);
}

void CCADENZORView::OnInitialUpdate()
{
    OnUpdate();
    SetTabStop();
}

void CCADENZORView::SetTabStop()
{
    // Below the middle of the "Format" header, counted in the form's dialog units as a list box
    // counts its tab stops, then back to pixels.
    int width = m_filenameHeader->width() + m_formatHeader->width() / 2;
    int charWidth = DialogUnits(font()).X(1000) * 4 / 1000;
    int tabStopUnits = width * 4 / charWidth;
    m_delegate->SetTabStop(tabStopUnits * charWidth / 4);
    m_list->viewport()->update();
}

void CCADENZORView::OnUpdate()
{
    const MidiFileList& entries = m_document.List();
    m_list->clear();
    for (int index = 0; index < entries.Count(); ++index) {
        const std::string& path = entries.PathAt(index);
        unsigned char code = entries.FormatAt(index);
        int row = 0;
        while (row < m_list->count()) {
            int other = m_list->item(row)->data(kDocumentIndexRole).toInt();
            if (CompareEntries(entries.PathAt(other), entries.FormatAt(other), path, code) > 0)
                break;
            ++row;
        }
        auto* item = new QListWidgetItem(RowText(path, code));
        item->setData(kDocumentIndexRole, index);
        item->setToolTip(FromStdString(path));
        m_list->insertItem(row, item);
    }
    if (m_list->count() == 1) {
        m_list->setCurrentRow(0);
        m_list->item(0)->setSelected(true);
    }
}

int CCADENZORView::CompareEntries(const std::string& pathA, unsigned char codeA, const std::string& pathB,
                                  unsigned char codeB) const
{
    // std::string compares its bytes as unsigned char.
    int byPath = pathA.compare(pathB);
    int byCode = static_cast<int>(codeA) - static_cast<int>(codeB);
    if (m_bSortByName)
        return byPath != 0 ? byPath : byCode;
    return byCode != 0 ? byCode : byPath;
}

void CCADENZORView::ConvertSelection(int target)
{
    std::vector<int> selected;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected())
            selected.push_back(m_list->item(row)->data(kDocumentIndexRole).toInt());
    }
    if (selected.empty())
        m_modalUi.ShowMessage(window(), UiString(kIdsSelectionRequired));
    for (int index : selected)
        m_document.ConvertEntry(index, target);
    OnUpdate();
}

bool CCADENZORView::AnyConvertible(int target) const
{
    const MidiFileList& entries = m_document.List();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (!item->isSelected())
            continue;
        unsigned char code = entries.FormatAt(item->data(kDocumentIndexRole).toInt());
        if (code <= kFormat2 && code != target)
            return true;
    }
    return false;
}

QString CCADENZORView::CurrentPath() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1)
        return QString();
    return FromStdString(m_document.List().PathAt(selected.front()->data(kDocumentIndexRole).toInt()));
}

void CCADENZORView::BeginModalState()
{
    setEnabled(false);
}

void CCADENZORView::EndModalState()
{
    setEnabled(true);
}

void CCADENZORView::OnFilenameHeader()
{
    if (m_bSortByName == 0) {
        m_bSortByName = 1;
        OnUpdate();
    }
}

void CCADENZORView::OnFormatHeader()
{
    if (m_bSortByName == 1) {
        m_bSortByName = 0;
        OnUpdate();
    }
}
