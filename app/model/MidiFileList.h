// The file list of one document window: MIDI file paths with their format codes, in insertion order.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class MidiFileList {
public:
    // checkFormat is the application's "check midi file format" option; it is read at every
    // probe, so each probe sees the value set last.
    explicit MidiFileList(const int& checkFormat);

    // Index of the first entry whose path equals path byte for byte, or -1.
    int FindPath(const std::string& path) const;
    // Probes path; refreshes the code of an existing entry (false) or appends a MIDI file (true).
    bool AddPath(const std::string& path);
    // Adds every file of directory (which ends in a separator) that the probe accepts, whatever
    // its name; subdirectories are not entered. Tells the views to rebuild at the end.
    void AddDirectory(const std::string& directory);

    int Count() const { return static_cast<int>(m_paths.size()); }
    const std::string& PathAt(int index) const { return m_paths[index]; }
    unsigned char FormatAt(int index) const { return m_formats[index]; }
    // Stores code as a byte: -1 becomes 255.
    void SetFormat(int index, int code) { m_formats[index] = static_cast<unsigned char>(code); }

    // Called when the views should rebuild from the list.
    void SetUpdateHandler(std::function<void()> handler) { m_updateHandler = std::move(handler); }
    bool CheckFormat() const { return m_bCheckFormat != 0; }

private:
    // Parallel arrays of one length: the code at i belongs to the path at i. Entries are only
    // appended or have their code overwritten; no two paths are equal; a path is appended only
    // with a code of 0, 1, 2 or 255.
    std::vector<std::string> m_paths;
    std::vector<unsigned char> m_formats;
    const int& m_bCheckFormat;
    std::function<void()> m_updateHandler;
};
