// The driver's file operations on the real disk.
#include "FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool DiskFileSystem::CopyWithoutOverwrite(const std::string& from, const std::string& to)
{
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::none, error);
}

bool DiskFileSystem::CopyReplacing(const std::string& from, const std::string& to)
{
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

bool DiskFileSystem::Remove(const std::string& path)
{
    std::error_code error;
    return fs::remove(path, error);
}

bool DiskFileSystem::IsWritable(const std::string& path)
{
    return ::IsWritable(path);
}

bool IsWritable(const std::string& path)
{
    // "r+b" asks for write access without truncating, so the test costs the file nothing.
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}
