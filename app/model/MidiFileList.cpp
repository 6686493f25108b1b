// The file list: adding files and directories through the format probe.
#include "app/model/MidiFileList.h"

#include <filesystem>
#include <system_error>

#include "app/model/FormatProbe.h"

namespace {

std::size_t HashOf(const std::string& path)
{
    return std::hash<std::string>{}(path);
}

MidiFileList::Details DetailsOf(const ProbeDetails& probe)
{
    return {probe.bytes, probe.tracks, static_cast<float>(probe.seconds)};
}

}  // namespace

MidiFileList::MidiFileList(const ListOptions& options) : m_options(options) {}

int MidiFileList::FindPath(const std::string& path) const
{
    auto [first, last] = m_index.equal_range(HashOf(path));
    for (auto at = first; at != last; ++at)
        if (m_paths[at->second] == path)
            return at->second;
    return -1;
}

bool MidiFileList::AddPath(const std::string& path)
{
    // Probe first, so that a refresh always reflects the file as it is now.
    ProbeDetails probe = ProbeFile(path, CheckFormat());
    const int index = FindPath(path);
    if (index >= 0) {
        Store(index, probe.code, DetailsOf(probe), std::move(probe.readError));
        return false;
    }
    if (probe.code == kNotMidi)
        return false;
    const int added = Count();
    m_paths.push_back(path);
    m_formats.push_back(0);
    m_details.emplace_back();
    m_index.emplace(HashOf(path), added);
    Store(added, probe.code, DetailsOf(probe), std::move(probe.readError));
    return true;
}

void MidiFileList::Reprobe(int index)
{
    ProbeDetails probe = ProbeFile(m_paths[index], CheckFormat());
    Store(index, probe.code, DetailsOf(probe), std::move(probe.readError));
}

void MidiFileList::Store(int index, int code, const Details& details, std::string readError)
{
    SetFormat(index, code);
    m_details[index] = details;
    if (readError.empty())
        m_readErrors.erase(index);
    else
        m_readErrors[index] = std::move(readError);
}

void MidiFileList::MarkUnreadable(int index, std::string reason)
{
    SetFormat(index, kFormatError);
    m_readErrors[index] = std::move(reason);
}

std::string MidiFileList::ReadErrorAt(int index) const
{
    auto found = m_readErrors.find(index);
    return found == m_readErrors.end() ? std::string() : found->second;
}

void MidiFileList::AddDirectory(const std::string& directory, const ScanProgress& progress)
{
    // The names first, so that the scan knows how far it has come.
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        // Subdirectories are not entered; a named pipe, socket or device would hold the probe up
        // (opening a pipe waits for a writer), and none of them holds a MIDI file.
        std::error_code typeError;
        if (entry.is_regular_file(typeError))
            names.push_back(entry.path().filename().string());
    }
    const int total = static_cast<int>(names.size());
    m_paths.reserve(m_paths.size() + names.size());
    for (int done = 0; done < total; ++done) {
        const std::string path = directory + names[done];
        if (progress && !progress(done, total, path))
            break;
        AddPath(path);
    }
    if (m_updateHandler)
        m_updateHandler();
}
