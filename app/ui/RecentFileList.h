// The recent file list: most recent first, no duplicates, at most a fixed number of paths,
// kept in its own section of the profile.
#pragma once

#include <QString>
#include <QStringList>

class Profile;

class RecentFileList {
public:
    explicit RecentFileList(int capacity);

    // Puts path first, dropping an older entry of the same path and the oldest beyond capacity.
    void Add(const QString& path);
    void Remove(int index);
    int Count() const { return static_cast<int>(m_paths.size()); }
    const QString& PathAt(int index) const { return m_paths.at(index); }
    // The menu entry: "&1 path" for the first, with '&' in the path shown as such.
    QString MenuText(int index) const;

    void Read(const Profile& profile);
    void Write(Profile& profile) const;

private:
    int m_capacity;
    QStringList m_paths;
};
