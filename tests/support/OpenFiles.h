// The number of file descriptors the process holds: tests and fuzz targets count them around a
// call to show that it closed every file it opened.
#pragma once

#include <filesystem>

inline int OpenFileCount()
{
    // The iterator's own descriptor is counted in every call alike.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}
