// FileExists and MakeNewFileName: the existence test and the claimed fresh names "new%05d<extension>".
#include "converters/FileNames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Process-wide and never reset, so one run of the program never tries a name twice.
int nameCounter = 1;
// Beyond "new99999" the names grow a digit; this many taken names in a row mean the folder is full.
constexpr int kMaxTries = 100000;
constexpr mode_t kNewFileMode = 0666;

std::string WithSeparator(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory;
}

// Creates the first name from the counter on that no file has; empty when the directory takes no
// new file.
std::string ClaimName(const std::string& directory, const std::string& extension)
{
    for (int tries = 0; tries < kMaxTries; ++tries) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", nameCounter++);
        std::string name = directory + "new" + number + extension;
        if (ClaimFileName(name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

}  // namespace

bool ClaimFileName(const std::string& path)
{
    const int claim = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (claim < 0)
        return false;
    close(claim);
    return true;
}

std::string SongFileName(const std::string& prefix, int number)
{
    return prefix + std::to_string(number) + ".mid";
}

bool FileExists(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

std::string MakeNewFileName(const std::string& extension)
{
    const std::string suffix = extension.empty() ? ".mid" : extension;
    std::error_code unknown;
    std::string current = std::filesystem::current_path(unknown).string();
    // Without a current directory (it was removed) the temporary one is the only place.
    if (!current.empty()) {
        std::string name = ClaimName(WithSeparator(current), suffix);
        if (!name.empty())
            return name;
    }
    return ClaimName(WithSeparator(std::filesystem::temp_directory_path(unknown).string()), suffix);
}
