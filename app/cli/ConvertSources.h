// The files one "convert" run works on: the named files, and with --recursive every MIDI file
// under each named folder, found by content as the window's Browse finds them.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ConvertSource {
    std::string path;     // as named, or a named folder's path joined with the names below it
    int format;           // probed by header: 0, 1 or 2; kNotMidi for a named file that is none
    std::string problem;  // why a named file cannot be converted at all; empty when it can
};

struct SourceScan {
    std::vector<ConvertSource> sources;  // each file once, however often or under whatever name it is reached
    std::vector<std::string> problems;   // folders that could not be read, as "path: reason"
};

// Why the paths cannot be converted as named: one that does not exist, or a folder without
// recursive. Empty when they can.
std::string CheckNamedPaths(const std::vector<std::string>& paths, bool recursive);

// Named files keep their order; the files found under a folder follow in path order. stop is
// asked between files, by several threads at once; once it says true the scan ends with what it has.
SourceScan FindSources(const std::vector<std::string>& paths, const std::function<bool()>& stop);
