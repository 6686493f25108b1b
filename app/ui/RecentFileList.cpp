// The recent file list and its profile section "Recent File List", keys "File1" to "FileN".
#include "app/ui/RecentFileList.h"

#include "app/ui/Profile.h"

#include <QDir>

namespace {

// Keeps the paths in memory, most recent first, and copies them to and from numbered profile keys.
// Add and Remove change the memory alone, so a change lasts only once Write has run.
const QString kSection = QStringLiteral("Recent File List");

QString EntryKey(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

RecentFileList::RecentFileList(int capacity) : m_capacity(capacity) {}

void RecentFileList::Add(const QString& path)
{
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > m_capacity)
        m_paths.removeLast();
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_paths.size())
        m_paths.removeAt(index);
}

QString RecentFileList::MenuText(int index) const
{
    QString shown = QDir::toNativeSeparators(m_paths.at(index));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path is filled in last, so a "%1" inside it stays as it is. "R&B.mid" at index 0 gives
    // "&1 R&&B.mid".
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

void RecentFileList::Read(const Profile& profile)
{
    m_paths.clear();
    for (int index = 0; index < m_capacity; ++index) {
        QString path = profile.GetString(kSection, EntryKey(index), QString());
        // Gaps close up: with only File1 and File3 set, the paths get indexes 0 and 1.
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths.append(path);
    }
}

void RecentFileList::Write(Profile& profile) const
{
    for (int index = 0; index < m_capacity; ++index) {
        // Keys beyond the list are removed, or the next Read would bring dropped paths back.
        if (index < m_paths.size())
            profile.WriteString(kSection, EntryKey(index), m_paths.at(index));
        else
            profile.Remove(kSection, EntryKey(index));
    }
}
