// Parses "convert" options: long options, their values after a space or an '=', "--" ends them.
#include "app/cli/ConvertOptions.h"

#include <unistd.h>

#include <cstdlib>

namespace {

// Turns the argument vector of the convert command into a ConvertOptions, in one pass from left to
// right. The pass stops at the first argument that is wrong or asks for help, so the options may
// then be half filled and are of use only after ParseResult::Run. What depends on the whole
// command line, a missing target or path and the default for jobs, is settled after the loop.
constexpr int kMaxJobs = 1024;

// The number of cores this process may run on, at least 1.
int CoreCount()
{
    // sysconf answers -1 when it cannot tell, which becomes 1 here.
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

// Takes plain decimal digits within low to high, so "+1", "-1" and " 1" are refused, while "02" is
// 2. value is left alone on failure.
bool ParseNumber(const std::string& text, int low, int high, int& value)
{
    // At most nine digits: 999999999 still fits an int, so neither strtol nor the cast can
    // overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

// PrintUsage in the main program skips "usage: cadenzor-cli " by its length and prints up to the
// first newline, so the text must keep that beginning and a synopsis of one line.
const char* ConvertUsage()
{
    return "usage: cadenzor-cli convert --to 0|1|2 [options] PATH...\n"
           "  --to N        the target format: 0, 1 or 2\n"
           "  --recursive   convert every MIDI file under each named folder\n"
           "  --jobs N      convert N files at once (default: one per core)\n"
           "  --prefix P    name the song files of a format 2 file P1.mid, P2.mid, ...\n"
           "                (relative to the file's folder; default: the file's own name)\n"
           "  --yes         replace song files that already exist\n"
           "  --dry-run     write nothing; print what would be done\n"
           "  --json        print one JSON object per file on standard output\n";
}

ParseResult ParseConvertOptions(int argc, const char* const* argv, ConvertOptions& options, std::string& error)
{
    bool optionsEnded = false;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        // A lone "-" and an empty argument count as paths too.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h")
            return ParseResult::Help;
        // Split at the first '=': "--prefix=a=b" gives the value "a=b".
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool takesValue = name == "--to" || name == "--jobs" || name == "--prefix";
        if (!takesValue && equals != std::string::npos) {
            error = name + " takes no value";
            return ParseResult::UsageError;
        }
        std::string value;
        if (takesValue) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (at + 1 < argc) {
                // The next argument is taken whatever it looks like: "--prefix --yes" makes
                // "--yes" the prefix.
                value = argv[++at];
            } else {
                error = name + " needs a value";
                return ParseResult::UsageError;
            }
        }
        if (name == "--to") {
            if (!ParseNumber(value, 0, 2, options.target)) {
                error = "--to takes 0, 1 or 2, not '" + value + "'";
                return ParseResult::UsageError;
            }
        } else if (name == "--jobs") {
            if (!ParseNumber(value, 1, kMaxJobs, options.jobs)) {
                error = "--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'";
                return ParseResult::UsageError;
            }
        } else if (name == "--prefix") {
            if (value.empty()) {
                error = "--prefix needs a non-empty value";
                return ParseResult::UsageError;
            }
            options.prefix = value;
        } else if (name == "--recursive") {
            options.recursive = true;
        } else if (name == "--yes") {
            options.replace = true;
        } else if (name == "--dry-run") {
            options.dryRun = true;
        } else if (name == "--json") {
            options.json = true;
        } else {
            error = "unknown option " + argument;
            return ParseResult::UsageError;
        }
    }
    // Still the initial -1, which ParseNumber cannot store.
    if (options.target < 0) {
        error = "--to is required";
        return ParseResult::UsageError;
    }
    if (options.paths.empty()) {
        error = "no file or folder named";
        return ParseResult::UsageError;
    }
    // 0 means that --jobs was not given, since its lowest value is 1.
    if (options.jobs == 0)
        options.jobs = CoreCount();
    return ParseResult::Run;
}
