// Reading and writing the profile's INI text. Section and key names are written as they are; a
// value keeps every character, with '\', line feed and carriage return written as \\, \n and \r so
// that a path holding a line break stays one entry.
#include "app/ui/ProfileFormat.h"

#include <QIODevice>
#include <QStringList>

namespace {

// Keys outside any section, as QSettings names them.
const QString kTopLevelSection = QStringLiteral("General");

QString EscapedValue(const QString& value)
{
    QString text;
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            text += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else
            text += c;
    }
    return text;
}

QString UnescapedValue(const QString& text)
{
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            value += c;
            continue;
        }
        QChar next = text.at(++i);
        value += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                 : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                            : next;
    }
    return value;
}

bool ReadProfile(QIODevice& device, QSettings::SettingsMap& map)
{
    QString section = kTopLevelSection;
    for (const QString& rawLine : QString::fromUtf8(device.readAll()).split(QLatin1Char('\n'))) {
        QString line = rawLine.endsWith(QLatin1Char('\r')) ? rawLine.chopped(1) : rawLine;
        QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        QString key = line.left(equals).trimmed();
        map.insert(section == kTopLevelSection ? key : section + QLatin1Char('/') + key,
                   UnescapedValue(line.mid(equals + 1)));
    }
    return true;
}

bool WriteProfile(QIODevice& device, const QSettings::SettingsMap& map)
{
    // The map is sorted, so each section's keys come together.
    QString text;
    QString section;
    bool first = true;
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        qsizetype slash = entry.key().indexOf(QLatin1Char('/'));
        QString entrySection = slash < 0 ? kTopLevelSection : entry.key().left(slash);
        QString key = slash < 0 ? entry.key() : entry.key().mid(slash + 1);
        if (first || entrySection != section) {
            if (!first)
                text += QLatin1Char('\n');
            text += QLatin1Char('[') + entrySection + QStringLiteral("]\n");
            section = entrySection;
            first = false;
        }
        text += key + QLatin1Char('=') + EscapedValue(entry.value().toString()) + QLatin1Char('\n');
    }
    return device.write(text.toUtf8()) >= 0;
}

}  // namespace

QSettings::Format ProfileFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), ReadProfile, WriteProfile);
    return format;
}
