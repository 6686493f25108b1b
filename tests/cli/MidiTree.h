// Command-line tests: a generated tree of MIDI files in nested folders, with the cases a batch
// meets: every format, .kar and .rmi names, files that are no MIDI files or are cut short, two
// sources sharing a backup name, a format 2 file whose song files partly exist, a named pipe.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Dice.h"
#include "tests/support/MidiFixtures.h"

namespace tree {

using Files = std::map<std::string, Bytes>;  // relative path -> content

// A file of format (0, 1 or 2) with a few notes on a few channels, varied by the dice.
inline Bytes RandomMidi(Dice& dice, int format)
{
    SmfBuilder smf;
    smf.Header(format, -1, fixtures::kDivision);
    const int tracks = format == 0 ? 1 : 1 + dice.Roll(3);
    for (int track = 0; track < tracks; ++track) {
        Bytes events = fixtures::TempoEvent();
        for (int note = dice.Roll(4); note >= 0; --note)
            events = Concat(
                {events, fixtures::Note(dice.Roll(16), 40 + dice.Roll(40), static_cast<uint32_t>(dice.Roll(50)))});
        smf.Track(Concat({events, EndOfTrack()}));
    }
    return smf.Build();
}

// About count files under root (which exists), in folders two deep; returns what was written.
inline Files Write(const std::string& root, int count, uint32_t seed = 14)
{
    Dice dice(seed);
    Files files;
    const char* const extensions[] = {".mid", ".mid", ".mid", ".kar", ".rmi", ""};
    std::vector<std::string> folders{""};
    for (int outer = 0; outer < 6; ++outer) {
        folders.push_back("f" + std::to_string(outer) + "/");
        for (int inner = 0; inner < 3; ++inner)
            folders.push_back("f" + std::to_string(outer) + "/g" + std::to_string(inner) + "/");
    }
    for (int number = 0; number < count; ++number) {
        const std::string folder = folders[static_cast<size_t>(number) % folders.size()];
        const std::string name = "t" + std::to_string(number) + extensions[dice.Roll(6)];
        const int kind = dice.Roll(100);
        if (kind < 3)
            files[folder + name] = Bytes{'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'};
        else if (kind < 6)
            files[folder + name] = fixtures::CutShortFormat1();
        else
            files[folder + name] = RandomMidi(dice, kind < 45 ? 0 : kind < 85 ? 1 : 2);
    }
    for (const std::string& folder : folders) {
        files[folder + "pair.mid"] = RandomMidi(dice, 0);  // both back up to pair.bak
        files[folder + "pair.kar"] = RandomMidi(dice, 1);
        files[folder + "s.mid"] = RandomMidi(dice, 2);  // writes s1.mid, s2.mid ... over these
        files[folder + "s1.mid"] = RandomMidi(dice, 1);
        files[folder + "s12.rmi"] = RandomMidi(dice, 0);
    }
    for (const std::string& folder : folders)
        std::filesystem::create_directories(root + "/" + folder);
    for (const auto& [path, bytes] : files)
        SmfBuilder::WriteFileBytes(root + "/" + path, bytes);
    mkfifo((root + "/f0/pipe.mid").c_str(), 0644);
    return files;
}

// Every regular file under root, relative path -> content.
inline Files Read(const std::string& root)
{
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] =
                SmfBuilder::ReadFileBytes(entry.path().string());
    return files;
}

// The regular files under root in path order, as the command finds them.
inline std::vector<std::string> SortedPaths(const std::string& root)
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            paths.push_back(root + "/" + std::filesystem::relative(entry.path(), root).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace tree
