// The texts of "--help" and "--version"; "--help" wins when both are given.
#include "app/ui/CommandLine.h"

#include <algorithm>

namespace {

// Answers the informational options from the arguments alone; an empty result means that neither
// was given.
constexpr const char* kHelpText =
    "usage: cadenzor [file.mid ...]\n"
    "Lists MIDI files with their SMF format and converts them to format 0, 1 or 2.\n"
    "Files named here open in the window already running on this display, or in a new one.\n"
    "--help\tshow this text\n"
    "--version\tshow the version\n";

bool Has(const std::vector<std::string>& arguments, const char* option)
{
    // Compares whole arguments by content, wherever they stand: "--help" matches even after a file
    // name, while "--help=1" does not.
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

}  // namespace

std::string InformationText(const std::vector<std::string>& arguments)
{
    if (Has(arguments, "--help"))
        return kHelpText;
    if (Has(arguments, "--version"))
        return std::string("cadenzor version ") + CADENZOR_VERSION + "\n";
    return {};
}
