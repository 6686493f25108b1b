// FileExists and MakeNewFileName: the existence test and the fresh names "new%05d<extension>".
#include "FileNames.h"

#include <cstdio>
#include <filesystem>

namespace {

// Process-wide and never reset, so one run of the program never hands out a name twice.
int nameCounter = 1;

std::string WithSeparator(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory;
}

// The first counter value from here whose name does not exist in directory.
std::string NextFreeName(const std::string& directory, const std::string& extension)
{
    std::string name;
    do {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", nameCounter++);
        name = directory + "new" + number + extension;
    } while (FileExists(name));
    return name;
}

bool CanCreate(const std::string& path)
{
    FILE* probe = std::fopen(path.c_str(), "wb");
    if (!probe)
        return false;
    std::fclose(probe);
    std::remove(path.c_str());
    return true;
}

}  // namespace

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
        std::string name = NextFreeName(WithSeparator(current), suffix);
        if (CanCreate(name))
            return name;
    }
    return NextFreeName(WithSeparator(std::filesystem::temp_directory_path(unknown).string()), suffix);
}
