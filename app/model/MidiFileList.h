// The file list of one document window: MIDI file paths with their format codes, in insertion order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/model/ListOptions.h"

class MidiFileList {
public:
    // What the probe told of an entry besides its code; -1 for what it did not find out.
    struct Details {
        long long bytes = -1;
        int tracks = -1;
        float seconds = -1;
    };
    // Called before each file of a directory scan with the files done and the files in all;
    // false stops the scan after the files already added.
    using ScanProgress = std::function<bool(int done, int total, const std::string& path)>;

    // options belong to the application and are read at every probe.
    explicit MidiFileList(const ListOptions& options);

    // Index of the entry whose path equals path byte for byte, or -1.
    int FindPath(const std::string& path) const;
    // Probes path; refreshes the code of an existing entry (false) or appends a MIDI file (true).
    bool AddPath(const std::string& path);
    // Adds every file of directory (which ends in a separator) that the probe accepts, whatever
    // its name; subdirectories are not entered. Tells the views to rebuild at the end.
    void AddDirectory(const std::string& directory, const ScanProgress& progress = {});
    // Probes the entry's file again: its code and details.
    void Reprobe(int index);

    int Count() const { return static_cast<int>(m_paths.size()); }
    const std::string& PathAt(int index) const { return m_paths[index]; }
    unsigned char FormatAt(int index) const { return m_formats[index]; }
    const Details& DetailsAt(int index) const { return m_details[index]; }
    // Why the entry's file could not be read in full when it was last probed; empty otherwise.
    std::string ReadErrorAt(int index) const;
    // The entry's file failed the full read: "error", with the reader's reason for the tooltip.
    void MarkUnreadable(int index, std::string reason);
    // Stores code as a byte: -1 becomes 255.
    void SetFormat(int index, int code) { m_formats[index] = static_cast<unsigned char>(code); }

    // Called when the views should rebuild from the list.
    void SetUpdateHandler(std::function<void()> handler) { m_updateHandler = std::move(handler); }
    bool CheckFormat() const { return m_options.checkFormat != 0; }

private:
    void Store(int index, int code, const Details& details, std::string readError);

    // Parallel arrays of one length: the code at i belongs to the path at i. Entries are only
    // appended or have their code overwritten; no two paths are equal; a path is appended only
    // with a code of 0, 1, 2 or 255.
    std::vector<std::string> m_paths;
    std::vector<unsigned char> m_formats;
    std::vector<Details> m_details;
    // The entries by the hash of their path, so that finding one does not walk the list.
    std::unordered_multimap<std::size_t, int> m_index;
    // Only damaged files have a reason, so it is kept apart from the rows.
    std::unordered_map<int, std::string> m_readErrors;
    const ListOptions& m_options;
    std::function<void()> m_updateHandler;
};
