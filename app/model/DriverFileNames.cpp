// Backup and song file names.
#include "app/model/DriverFileNames.h"

#include <cstdio>

#include "converters/FileNames.h"

namespace {
constexpr int kMaxNumberedBackups = 9999;
}

std::string StripExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t separator = path.rfind('/');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return path;
    return path.substr(0, dot);
}

std::string MakeBackupName(const std::string& path)
{
    const std::string base = StripExtension(path);
    if (!FileExists(base + ".bak"))
        return base + ".bak";
    for (int number = 1; number <= kMaxNumberedBackups; ++number) {
        std::string name = base + std::to_string(number) + ".bak";
        if (!FileExists(name))
            return name;
    }
    // The claim on the fresh name is given up: the backup copy needs the name free, and it never
    // replaces a file that someone else puts there meanwhile.
    const std::string fresh = MakeNewFileName(".bak");
    if (!fresh.empty())
        std::remove(fresh.c_str());
    return fresh;
}

std::string PrefixBesideSource(const std::string& source, const std::string& prefix)
{
    const size_t separator = source.rfind('/');
    if (prefix.empty() || prefix[0] == '/' || separator == std::string::npos)
        return prefix;
    return source.substr(0, separator + 1) + prefix;
}
