// Song prefixes and name roots, from the driver's own naming rules.
#include "app/cli/WriteNames.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "app/model/DriverFileNames.h"
#include "app/model/FormatProbe.h"

namespace fs = std::filesystem;

std::string SongPrefix(const std::string& source, const std::optional<std::string>& prefix)
{
    // A prefix that was given but is empty still counts as given: the optional is tested, not its
    // text.
    return prefix ? PrefixBesideSource(source, *prefix) : StripExtension(source);
}

// Works in two passes: the first numbers the folders and counts the sources of each folder and
// root; only then is it known which roots are shared, so the second marks those.
std::vector<NameRoot> NameRootsOf(const std::vector<ConvertSource>& sources, const std::optional<std::string>& prefix)
{
    // Many sources share a folder, so each spelling is resolved once.
    std::unordered_map<std::string, int> spellings;
    std::unordered_map<std::string, int> folders;
    std::unordered_map<std::string, int> sharing;  // folder number and root -> sources
    std::vector<NameRoot> roots;
    roots.reserve(sources.size());
    for (const ConvertSource& source : sources) {
        const bool songs = source.format == kFormat2;
        const std::string base = songs ? SongPrefix(source.path, prefix) : StripExtension(source.path);
        const size_t separator = base.rfind('/');
        // A base of "a" gives ".", "/a" gives "/" and "x/a" gives "x".
        const std::string folder = separator == std::string::npos ? "."
                                   : separator == 0               ? "/"
                                                                  : base.substr(0, separator);
        auto known = spellings.find(folder);
        if (known == spellings.end()) {
            std::error_code error;
            const fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
            const std::string name = error ? folder : resolved.string();
            // A new resolved name gets the next number, from 0; for a known one emplace keeps the
            // old number, so two spellings of a folder end up equal.
            known =
                spellings.emplace(folder, folders.emplace(name, static_cast<int>(folders.size())).first->second).first;
        }
        std::string root = separator == std::string::npos ? base : base.substr(separator + 1);
        // The root holds no slash, so a key such as "0/song" is unambiguous. It has to be built
        // before root is moved from below.
        ++sharing[std::to_string(known->second) + '/' + root];
        roots.push_back({known->second, std::move(root), songs || access((base + ".bak").c_str(), F_OK) == 0});
    }
    for (NameRoot& name : roots)
        if (sharing[std::to_string(name.folder) + '/' + name.root] > 1)
            name.numbered = true;
    return roots;
}
