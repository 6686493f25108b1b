// cadenzor-cli: the command line of CADENZOR. The first argument names a subcommand, which gets
// the rest of the arguments with its own name first.
#include <cstdio>
#include <cstring>

#include "app/cli/CliExit.h"
#include "app/cli/ConvertCommand.h"
#include "app/cli/ConvertOptions.h"
#include "app/cli/InfoCommand.h"

namespace {

const char kVersion[] = "cadenzor-cli 1.0";

struct Subcommand {
    const char* name;
    int (*run)(int argc, const char* const* argv);
    const char* (*usage)();
};

const Subcommand kSubcommands[] = {
    {"info", RunInfoCommand, InfoUsage},
    {"convert", RunConvertCommand, ConvertUsage},
};

void PrintUsage(FILE* stream)
{
    std::fputs("usage: cadenzor-cli SUBCOMMAND [ARGUMENTS]\n"
               "       cadenzor-cli --help | --version\n"
               "subcommands:\n",
               stream);
    // The first line of each subcommand's usage: its options follow on lines of their own.
    for (const Subcommand& subcommand : kSubcommands) {
        const char* synopsis = subcommand.usage() + std::strlen("usage: cadenzor-cli ");
        std::fprintf(stream, "  %.*s\n", static_cast<int>(std::strcspn(synopsis, "\n")), synopsis);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        PrintUsage(stdout);
        return kExitDone;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("%s\n", kVersion);
        return kExitDone;
    }
    for (const Subcommand& subcommand : kSubcommands) {
        if (std::strcmp(first, subcommand.name) == 0)
            return subcommand.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "cadenzor-cli: unknown subcommand %s\n", first);
    PrintUsage(stderr);
    return kExitUsage;
}
