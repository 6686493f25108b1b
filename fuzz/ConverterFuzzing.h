// Fuzz harness for the converter entries: one entry on a fuzzed source file per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using ConverterEntry = int (*)(int argc, const char* const* argv);

// Writes the input to the workspace's source file and calls entry from inside the workspace with
// args, in which kSourceArgument stands for the source's path (outputs land beside it under
// relative names). Then checks that the result is 0 or 1, the source is unchanged and every file
// the entry opened is closed; the workspace is emptied afterwards.
constexpr const char* kSourceArgument = "<source>";
void FuzzConverter(ConverterEntry entry, const std::vector<std::string>& args, const uint8_t* data, size_t size);
