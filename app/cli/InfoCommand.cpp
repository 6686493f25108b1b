// The info subcommand: options, then one inspection per file, each printed as soon as it is read,
// so that memory does not grow with the number of files.
#include "app/cli/InfoCommand.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/FileInfoJson.h"
#include "app/model/FileInfoText.h"
#include "app/model/ReadFileInfo.h"

namespace {

// Parses the whole command line before the first file is read, so a usage error leaves standard
// output empty. The files are then read and printed one at a time, and the exit code builds up
// over the loop: a file whose status is not Ok changes it for good but does not stop the files
// after it.
const char kUsage[] = "usage: cadenzor-cli info [--json] [--] FILE...\n";

int UsageError(const char* problem, const char* argument)
{
    std::fprintf(stderr, "cadenzor-cli info: %s%s\n%s", problem, argument, kUsage);
    return kExitUsage;
}

void PrintText(const std::string& path, const FileInfo& inspection, bool first)
{
    if (!first)
        std::fputc('\n', stdout);
    std::printf("%s: %s\n", path.c_str(), StatusName(inspection.status));
    for (const std::string& line : FileInfoLines(inspection))
        std::printf("  %s\n", line.c_str());
}

}  // namespace

const char* InfoUsage()
{
    return kUsage;
}

int RunInfoCommand(int argc, const char* const* argv)
{
    bool json = false;
    std::vector<std::string> paths;
    bool options = true;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // Whatever follows "--" is a path, so a file named "--json" can still be given.
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (options && std::strcmp(argument, "--json") == 0) {
            // Options may also stand after paths and hold for the whole run: with "a.mid --json
            // b.mid" both files are printed as JSON.
            json = true;
        } else if (options && argument[0] == '-' && argument[1] != '\0') {
            return UsageError("unknown option ", argument);
        } else {
            // A lone "-" and an empty argument also end up here, as paths.
            paths.push_back(argument);
        }
    }
    if (paths.empty())
        return UsageError("no file given", "");

    int result = kExitDone;
    for (size_t index = 0; index < paths.size(); ++index) {
        FileInfo inspection = ReadFileInfo(paths[index]);
        if (json)
            std::printf("%s\n", FileInfoJson(paths[index], inspection).c_str());
        else
            PrintText(paths[index], inspection, index == 0);
        std::fflush(stdout);
        if (inspection.status != FileInfoStatus::Ok)
            result = kExitDamaged;
    }
    return result;
}
