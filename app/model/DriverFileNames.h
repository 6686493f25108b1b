// The names of the files a conversion writes beside its source: backups and song files.
#pragma once

#include <string>

// Everything before the last '.' of the path's file name; the path unchanged when the file name
// has none (a '.' in a directory name never counts).
std::string StripExtension(const std::string& path);

// base.bak, else base1.bak to base9999.bak, the first that does not exist; when all are taken a
// fresh temporary ".bak" name.
std::string MakeBackupName(const std::string& path);

// The prefix of song files converted from source: a relative prefix names files in source's
// folder, not in the working directory.
std::string PrefixBesideSource(const std::string& source, const std::string& prefix);
