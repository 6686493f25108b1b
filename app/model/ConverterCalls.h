// Calls of the compiled-in converters through their command-line entries.
#pragma once

#include <string>

#include "converters/ConverterEntries.h"

using ConverterEntry = int (*)(int argc, const char* const* argv);

// The entries the conversion driver calls; tests put doubles in their place.
struct DriverConverters {
    ConverterEntry chansplt = chansplt_main;
    ConverterEntry trakmerg = trakmerg_main;
    ConverterEntry songsplt = songsplt_main;
    ConverterEntry songpack = songpack_main;
};

// A path a converter cannot take for an option: one that begins with '-' gets "./" in front.
std::string PathArgument(const std::string& path);

// entry(3, {tool, input, output}); true exactly when it returned 0.
bool RunConverter(const std::string& tool, const std::string& input, const std::string& output, ConverterEntry entry);

// entry(5, {"songsplt", "-q", "-prefix", prefix, input}); true exactly when it returned 0.
bool RunSongSplit(const std::string& prefix, const std::string& input, ConverterEntry entry = songsplt_main);
