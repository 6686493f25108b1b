// Finds the sources: stat for existence, type and identity, the format probe for content.
#include "app/cli/ConvertSources.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "app/model/FormatProbe.h"

namespace fs = std::filesystem;

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// Below this many files one thread probes them all; above it, a thread per core up to kProbers.
constexpr size_t kFilesPerProber = 256;
constexpr unsigned kProbers = 8;

struct Probed {
    bool regular = false;  // only regular files are probed: opening a named pipe would wait for ever
    FileIdentity identity{};
    int format = kNotMidi;
};

// Each path's type, identity and format, probed side by side: for a large collection the probes
// are most of the time the command spends before the first conversion.
std::vector<Probed> ProbeAll(const std::vector<std::string>& paths, const std::function<bool()>& stop)
{
    std::vector<Probed> probed(paths.size());
    std::atomic<size_t> next{0};
    const auto probe = [&] {
        for (size_t at = next++; at < paths.size() && !stop(); at = next++) {
            struct stat status {};
            if (stat(paths[at].c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            probed[at] = {true, {status.st_dev, status.st_ino}, ProbeFormat(paths[at], false)};
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = static_cast<unsigned>(std::min<size_t>({cores, kProbers, 1 + paths.size() / kFilesPerProber}));
    std::vector<std::thread> helpers;
    for (unsigned count = 1; count < threads; ++count)
        helpers.emplace_back(probe);
    probe();
    for (std::thread& helper : helpers)
        helper.join();
    return probed;
}

class Scanner {
public:
    Scanner(SourceScan& scan, const std::function<bool()>& stop) : m_scan(scan), m_stop(stop) {}

    // A named file: reported even when it cannot be converted.
    void AddNamedFile(const std::string& path, const struct stat& status)
    {
        if (!S_ISREG(status.st_mode)) {
            m_scan.sources.push_back({path, kNotMidi, "not a regular file"});
            return;
        }
        if (!m_seen.insert({status.st_dev, status.st_ino}).second)
            return;
        const int format = ProbeFormat(path, false);
        m_scan.sources.push_back({path, format, format == kNotMidi ? "not a MIDI file" : ""});
    }

    // Every file below folder that the probe accepts; folders reached through a link are not
    // entered, so a link to a parent cannot loop.
    void AddFolder(const std::string& folder)
    {
        std::vector<std::string> files;
        std::vector<std::string> pending{folder};
        while (!pending.empty() && !m_stop()) {
            std::string directory = std::move(pending.back());
            pending.pop_back();
            if (directory.back() != '/')
                directory += '/';
            std::error_code error;
            fs::directory_iterator entries(directory, error);
            for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
                std::error_code typeError;
                const std::string path = directory + entries->path().filename().string();
                if (entries->is_directory(typeError) && !entries->is_symlink(typeError))
                    pending.push_back(path);
                else
                    files.push_back(path);
            }
            if (error)
                m_scan.problems.push_back(directory + ": " + error.message());
        }
        std::sort(files.begin(), files.end());
        const std::vector<Probed> probed = ProbeAll(files, m_stop);
        if (m_stop())
            return;
        for (size_t at = 0; at < files.size(); ++at) {
            const Probed& file = probed[at];
            if (file.regular && file.format != kNotMidi && m_seen.insert(file.identity).second)
                m_scan.sources.push_back({std::move(files[at]), file.format, ""});
        }
    }

private:
    SourceScan& m_scan;
    const std::function<bool()>& m_stop;
    std::set<FileIdentity> m_seen;
};

}  // namespace

std::string CheckNamedPaths(const std::vector<std::string>& paths, bool recursive)
{
    for (const std::string& path : paths) {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0)
            return path + ": " + std::strerror(errno);
        if (S_ISDIR(status.st_mode) && !recursive)
            return path + " is a folder; --recursive converts the files under it";
    }
    return std::string();
}

SourceScan FindSources(const std::vector<std::string>& paths, const std::function<bool()>& stop)
{
    SourceScan scan;
    Scanner scanner(scan, stop);
    for (size_t at = 0; at < paths.size() && !stop(); ++at) {
        struct stat status {};
        if (stat(paths[at].c_str(), &status) != 0)
            scan.problems.push_back(paths[at] + ": " + std::strerror(errno));
        else if (S_ISDIR(status.st_mode))
            scanner.AddFolder(paths[at]);
        else
            scanner.AddNamedFile(paths[at], status);
    }
    return scan;
}
