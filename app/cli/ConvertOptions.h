// The options of "cadenzor-cli convert" and their parsing.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ConvertOptions {
    int target = -1;                    // 0, 1 or 2
    bool recursive = false;             // named folders are searched for MIDI files
    int jobs = 0;                       // files converted at once; 0 until parsed: one per core
    std::optional<std::string> prefix;  // the song files' prefix, relative to each source's folder
    bool replace = false;               // --yes: existing song files are replaced
    bool dryRun = false;
    bool json = false;
    std::vector<std::string> paths;
};

enum class ParseResult { Run, Help, UsageError };

// argv[0] is the subcommand's name. On UsageError, error says what is wrong.
ParseResult ParseConvertOptions(int argc, const char* const* argv, ConvertOptions& options, std::string& error);

// The usage text, one option a line.
const char* ConvertUsage();
