// Runs a converter entry as the application does (argc entries, no terminating null) and captures
// its result and what it wrote to standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

struct ToolRun {
    int result = -1;
    std::string out;
    std::string err;
};

using ConverterEntry = int (*)(int, const char* const*);

inline ToolRun RunTool(ConverterEntry entry, const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    ToolRun run;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.result = entry(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

// The expected text with its one "%s" replaced by path (texts without one are left alone).
inline std::string WithPath(std::string text, const std::string& path)
{
    if (size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}
