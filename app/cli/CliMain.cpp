// cadenzor-cli: the command-line front end; the first argument names the subcommand.
#include <cstdio>
#include <cstring>

#include "ConvertCommand.h"

namespace {

constexpr const char* kUsage =
    "usage: cadenzor-cli COMMAND [ARGUMENTS]\n"
    "       cadenzor-cli --help | --version\n"
    "commands:\n"
    "  convert   convert MIDI files and folders to format 0, 1 or 2\n"
    "Run 'cadenzor-cli COMMAND --help' for a command's options.\n";

struct Command {
    const char* name;
    int (*run)(int argc, const char* const* argv);
};

constexpr Command kCommands[] = {
    {"convert", RunConvertCommand},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("cadenzor-cli %s\n", CADENZOR_VERSION);
        return 0;
    }
    for (const Command& command : kCommands)
        if (argc >= 2 && std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 1, argv + 1);
    if (argc >= 2)
        std::fprintf(stderr, "cadenzor-cli: unknown command '%s'\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
}
