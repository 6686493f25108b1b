// The command line every converter shares: a tool describes itself and its options in one table and
// calls ScanArguments, which applies the options, writes banners and usage texts and finds the files.
#pragma once

#include <ctime>
#include <string>
#include <vector>

enum class OptionMatch {
    FirstTwoCharacters,  // any argument that begins with the option's first two characters
    WholeArgument,       // only the option itself
};

enum class OutputStream { Out, Err };

// One option of a tool; exactly one of flag and value is set.
struct ConverterOption {
    const char* name;
    OptionMatch match;
    bool* flag = nullptr;          // switched on by the option
    const char** value = nullptr;  // takes the next argument, which the option consumes
};

struct ConverterTool {
    const char* name;
    const char* version;
    OutputStream bannerStream;
    OutputStream usageStream;
    const char* usage;  // the whole text, every line ending in '\n'
    int fileArguments;  // 1: the source; 2: the source and a destination that must be another file
    // Besides "-version", which every tool takes and matches first, and the common "--help", "-h"
    // and "--version", matched before it.
    std::vector<ConverterOption> options;
};

struct ScannedArguments {
    bool finished = false;  // nothing left to convert: the tool returns result at once
    int result = 0;
    const char* source = nullptr;
    const char* destination = nullptr;  // only for tools with two file arguments
};

// Scans argv[1] to argv[argc - 1]: options first, then the file names. Reports refusals (invalid
// option, missing parameter, missing file, source and destination one file) with result 1; a
// "-version" given last finishes the run with result 0, and so does any "--help", "-h" (the usage
// and the common options) or "--version" (the banner), each on standard output.
ScannedArguments ScanArguments(const ConverterTool& tool, int argc, const char* const* argv);

// "<name> version <version>, built <date>": the line "-version" writes. The date is the build's
// (when it was configured), or SOURCE_DATE_EPOCH's when that was set.
std::string VersionBanner(const ConverterTool& tool);

// A time as compilers write their build date: "Mmm dd yyyy" in UTC, the day padded with a space.
std::string BuildDateText(std::time_t time);

// True when both names lead to one file: the same string, or two paths (relative and absolute, a
// link, a second hard link) of one existing file.
bool IsSameFile(const std::string& first, const std::string& second);
