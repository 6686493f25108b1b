// Runs trakmerg's entry with options, a source and a destination, capturing result and streams.
#pragma once

#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "tests/support/ToolRun.h"

inline ToolRun TrackMerge(const std::vector<std::string>& options, const std::string& source,
                          const std::string& destination)
{
    std::vector<std::string> argv{"trakmerg"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(source);
    argv.push_back(destination);
    return RunTool(trakmerg_main, argv);
}
