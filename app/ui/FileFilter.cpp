// Conversion of resource filter strings for QFileDialog.
#include "app/ui/FileFilter.h"

#include <QRegularExpression>
#include <QStringList>

QString QtFileFilter(const QString& resourceFilter)
{
    QStringList fields = resourceFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int at = 0; at + 1 < fields.size(); at += 2) {
        QString name = fields.at(at).trimmed();
        if (name.isEmpty())
            break;  // the closing "||"
        QStringList patterns = fields.at(at + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // QFileDialog takes the patterns from the parentheses, so the name's own are replaced.
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        filters.append(QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' '))));
    }
    return filters.join(QStringLiteral(";;"));
}
