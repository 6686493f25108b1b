// Song prefixes and name roots, from the driver's own naming rules.
#include "WriteNames.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "DriverFileNames.h"
#include "FormatProbe.h"

namespace fs = std::filesystem;

std::string SongPrefix(const std::string& source, const std::optional<std::string>& prefix)
{
    if (!prefix)
        return StripExtension(source);
    const size_t separator = source.rfind('/');
    if (prefix->front() == '/' || separator == std::string::npos)
        return *prefix;
    return source.substr(0, separator + 1) + *prefix;
}

std::vector<NameRoot> NameRootsOf(const std::vector<ConvertSource>& sources, const std::optional<std::string>& prefix)
{
    // Most sources share their folder with the one before, so each folder is resolved once.
    std::unordered_map<std::string, std::string> spelling;
    std::vector<NameRoot> roots;
    roots.reserve(sources.size());
    for (const ConvertSource& source : sources) {
        const std::string base = source.format == kFormat2 ? SongPrefix(source.path, prefix) : StripExtension(source.path);
        const size_t separator = base.rfind('/');
        const std::string folder = separator == std::string::npos ? "." : separator == 0 ? "/" : base.substr(0, separator);
        auto known = spelling.find(folder);
        if (known == spelling.end()) {
            std::error_code error;
            fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
            known = spelling.emplace(folder, error ? folder : resolved.string()).first;
        }
        roots.push_back({known->second, separator == std::string::npos ? base : base.substr(separator + 1)});
    }
    return roots;
}
