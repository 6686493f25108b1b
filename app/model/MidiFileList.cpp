// The file list: adding files and directories through the format probe.
#include "MidiFileList.h"

#include <filesystem>
#include <system_error>

#include "FormatProbe.h"

MidiFileList::MidiFileList(const int& checkFormat) : m_bCheckFormat(checkFormat) {}

int MidiFileList::FindPath(const std::string& path) const
{
    for (size_t index = 0; index < m_paths.size(); ++index)
        if (m_paths[index] == path)
            return static_cast<int>(index);
    return -1;
}

bool MidiFileList::AddPath(const std::string& path)
{
    // Probe first, so that a refresh always reflects the file as it is now.
    const int code = ProbeFormat(path, CheckFormat());
    const int index = FindPath(path);
    if (index >= 0) {
        SetFormat(index, code);
        return false;
    }
    if (code == kNotMidi)
        return false;
    m_paths.push_back(path);
    m_formats.push_back(static_cast<unsigned char>(code));
    return true;
}

void MidiFileList::AddDirectory(const std::string& directory)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        // Subdirectories are not entered; a named pipe, socket or device would hold the probe up
        // (opening a pipe waits for a writer), and none of them holds a MIDI file.
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue;
        AddPath(directory + entry.path().filename().string());
    }
    if (m_updateHandler)
        m_updateHandler();
}
