// The list document around the model's file list.
#include "app/ui/CadenzorDoc.h"

#include "app/model/UserPrompts.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/PathText.h"
#include "app/ui/UiStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Ties one file list to the driver that converts its entries and to the views that show it. The
// list's update handler ends in UpdateAllViews, so a change the list reports reaches the
// registered views without further calls. m_driver is built from m_list and m_commandPrompts, so
// both must stay declared before it.
CCADENZORDoc::CCADENZORDoc(const ListOptions& options, UserPrompts& prompts, QString untitledName)
    : m_prompts(prompts),
      m_commandPrompts(prompts),
      m_list(options),
      m_driver(m_list, m_commandPrompts),
      m_strTitle(std::move(untitledName))
{
    m_list.SetUpdateHandler([this] { UpdateAllViews(nullptr); });
}

bool CCADENZORDoc::OnNewDocument()
{
    return true;
}

bool CCADENZORDoc::OnOpenDocument(const QString& path)
{
    // Opened only to tell an unreadable file, which gets a message here, from one that AddPath
    // refuses; AddPath gets the path, not this handle.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompts.ShowMessage(kIdsCannotOpenFile,
                              FormatUiString(kIdsCannotOpenFile, QDir::toNativeSeparators(path)).toStdString());
        return false;
    }
    file.close();
    if (!m_list.AddPath(ToStdString(path)))
        return false;
    // Set only once AddPath has accepted the file, so a refused one leaves path and title as they
    // were.
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
    return true;
}

void CCADENZORDoc::AddDirectory(const QString& directory, const MidiFileList::ScanProgress& progress)
{
    // Stored before the scan, because a view updated by the list reads it through ListedDirectory
    // to decide on its folder column.
    m_directory = ToStdString(directory);
    m_list.AddDirectory(m_directory, progress);
}

ConversionOutcome CCADENZORDoc::ConvertEntry(int index, int target)
{
    return m_driver.ConvertEntry(index, target);
}

void CCADENZORDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit FrameTitlesChanged();
}

void CCADENZORDoc::AddView(CCADENZORView* view)
{
    m_views.push_back(view);
    emit FrameTitlesChanged();
}

void CCADENZORDoc::RemoveView(CCADENZORView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    if (m_views.empty())
        emit LastViewClosed(this);
    else
        emit FrameTitlesChanged();
}

void CCADENZORDoc::UpdateAllViews(CCADENZORView* sender)
{
    // OnUpdate must not add or remove views, which would invalidate this loop's iterators.
    for (CCADENZORView* view : m_views) {
        if (view != sender)
            view->OnUpdate();
    }
}

QString CCADENZORDoc::FrameTitle(const CCADENZORView* view) const
{
    if (m_views.size() < 2)
        return m_strTitle;
    auto at = std::find(m_views.begin(), m_views.end(), view);
    // Numbers follow m_views, so they close up: when the first of T:1, T:2 and T:3 leaves, the
    // others become T:1 and T:2.
    return QStringLiteral("%1:%2").arg(m_strTitle).arg(at - m_views.begin() + 1);
}
