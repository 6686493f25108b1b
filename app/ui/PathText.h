// Paths between Qt's strings and the model's byte strings, in the file system's encoding.
#pragma once

#include <QFile>
#include <QString>

#include <string>

inline std::string ToStdString(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline QString FromStdString(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}
