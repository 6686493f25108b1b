// Fuzz harness for the converter entries: one entry on a fuzzed source file per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using ConverterEntry = int (*)(int argc, const char* const* argv);

// What a run that returns 0 on a source that reads without error has done.
struct ConversionPromise {
    int sourceFormat;    // the one format the converter takes
    int outputFormat;    // of every output, each of which reads without error too
    const char* output;  // the output's name; null for one output per track, "song<n>.mid"
};

// Stands for the source's path in an argument vector.
constexpr const char* kSourceArgument = "<source>";

// Writes the input to the workspace's source file and calls entry from inside the workspace with
// args (outputs land there under relative names). Then checks that the result is 0 or 1, that every
// file the entry opened is closed, that the source is unchanged and that the promise is kept; the
// workspace is emptied afterwards.
void FuzzConverter(ConverterEntry entry, const std::vector<std::string>& args, const ConversionPromise& promise,
                   const uint8_t* data, size_t size);
