// The driver's file operations on the real disk.
#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

bool DiskFileSystem::Note(bool done, const std::error_code& error)
{
    if (!done)
        m_lastError = error ? error.message() : std::string();
    return done;
}

bool DiskFileSystem::CopyWithoutOverwrite(const std::string& from, const std::string& to)
{
    std::error_code error;
    return Note(fs::copy_file(from, to, fs::copy_options::none, error), error);
}

bool DiskFileSystem::CopyReplacing(const std::string& from, const std::string& to)
{
    std::error_code error;
    return Note(fs::copy_file(from, to, fs::copy_options::overwrite_existing, error), error);
}

bool DiskFileSystem::Remove(const std::string& path)
{
    std::error_code error;
    return Note(fs::remove(path, error), error);
}

bool DiskFileSystem::IsWritable(const std::string& path)
{
    errno = 0;
    const bool writable = ::IsWritable(path);
    return Note(writable, std::error_code(errno, std::generic_category()));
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
