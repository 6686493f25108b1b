// The profile through QSettings, in the INI text of ProfileFormat. Values are read as plain text and
// numbers only.
#include "app/ui/Profile.h"

#include "app/ui/ProfileFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Reads and writes single profile entries through one QSettings object, addressing each as
// section, slash, key. Numbers are stored as text: WriteInt hands over to WriteString, which, like
// Remove, syncs after the change so that the file follows at once.
QString KeyPath(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

}  // namespace

Profile::Profile(const QString& iniPath) : m_settings(iniPath, ProfileFormat()) {}

QString Profile::DefaultPath()
{
    QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QString executable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QDir(directory).filePath(executable + QStringLiteral(".ini"));
}

int Profile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // A missing key gives empty text, which fails the conversion just as stray characters do: "12"
    // gives 12, while "12x" gives defaultValue.
    int value = m_settings.value(KeyPath(section, key)).toString().toInt(&ok);
    return ok ? value : defaultValue;
}

QString Profile::GetString(const QString& section, const QString& key, const QString& defaultValue) const
{
    QVariant value = m_settings.value(KeyPath(section, key));
    // The default stands in for a missing key only; an entry that is present but empty comes back
    // as empty text.
    return value.isValid() ? value.toString() : defaultValue;
}

void Profile::WriteInt(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void Profile::WriteString(const QString& section, const QString& key, const QString& value)
{
    m_settings.setValue(KeyPath(section, key), value);
    m_settings.sync();
}

void Profile::Remove(const QString& section, const QString& key)
{
    m_settings.remove(KeyPath(section, key));
    m_settings.sync();
}
