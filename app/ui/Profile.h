// The application's profile: an INI file named after the executable, in sections and keys.
#pragma once

#include <QSettings>
#include <QString>

class Profile {
public:
    explicit Profile(const QString& iniPath);

    // <user config dir>/<executable name>.ini
    static QString DefaultPath();

    int GetInt(const QString& section, const QString& key, int defaultValue) const;
    QString GetString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Writes go to the file at once.
    void WriteInt(const QString& section, const QString& key, int value);
    void WriteString(const QString& section, const QString& key, const QString& value);
    void Remove(const QString& section, const QString& key);

private:
    mutable QSettings m_settings;
};
