// The shared argument scan: option matching, banners, usage texts and the same-file test.
#include "converters/common/ConverterOptions.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "converters/common/ConverterReports.h"

namespace {

// Reads a converter's command line from left to right: options are matched and applied at once
// through the pointers in the tool's table, and what follows them is taken as the file names. Each
// option is tried against the help options, "--version", "-version" and then the table, and the
// first match wins. Whatever ends the run, a text that was asked for or a refusal, comes back with
// finished set, so the caller only has to return result.
const ConverterOption kVersionOption{"-version", OptionMatch::FirstTwoCharacters};
// The conventions of other command-line programs, taken only whole.
const ConverterOption kHelpOptions[] = {{"--help", OptionMatch::WholeArgument}, {"-h", OptionMatch::WholeArgument}};
const ConverterOption kLongVersionOption{"--version", OptionMatch::WholeArgument};
constexpr const char* kCommonUsage = "--help, -h\tshow this text\n"
                                     "--version\tshow the version\n";

FILE* StreamOf(OutputStream stream)
{
    return stream == OutputStream::Out ? stdout : stderr;
}

bool Matches(const ConverterOption& option, const char* argument)
{
    // strncmp stops at the terminator, so a lone "-" matches nothing here, while "-v" and "-vx"
    // both match "-version".
    if (option.match == OptionMatch::FirstTwoCharacters)
        return std::strncmp(argument, option.name, 2) == 0;
    return std::strcmp(argument, option.name) == 0;
}

const ConverterOption* FindOption(const ConverterTool& tool, const char* argument)
{
    // Table order decides: of two options that both match, the earlier one is taken. The pointer
    // returned leads into tool.options and lives no longer than that table.
    for (const ConverterOption& option : tool.options)
        if (Matches(option, argument))
            return &option;
    return nullptr;
}

bool IsHelpOption(const char* argument)
{
    for (const ConverterOption& option : kHelpOptions)
        if (Matches(option, argument))
            return true;
    return false;
}

ScannedArguments Finish()
{
    ScannedArguments done;
    done.finished = true;
    return done;
}

std::string BuildDate()
{
    return BuildDateText(static_cast<std::time_t>(CADENZOR_BUILD_EPOCH));
}

ScannedArguments Refuse(const ConverterTool& tool)
{
    std::fputs(tool.usage, StreamOf(tool.usageStream));
    ScannedArguments refused;
    refused.finished = true;
    refused.result = 1;
    return refused;
}

}  // namespace

std::string VersionBanner(const ConverterTool& tool)
{
    return std::string(tool.name) + " version " + tool.version + ", built " + BuildDate();
}

std::string BuildDateText(std::time_t time)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900: time 0 has month 0, day 1 and year 70, which
    // gives "Jan  1 1970" with two spaces.
    std::snprintf(text, sizeof text, "%s %2d %d", kMonths[utc.tm_mon], utc.tm_mday, utc.tm_year + 1900);
    return text;
}

ScannedArguments ScanArguments(const ConverterTool& tool, int argc, const char* const* argv)
{
    int next = 1;
    // No end-of-options marker: a file name that begins with '-' is taken for an option.
    while (next < argc && argv[next][0] == '-') {
        const char* argument = argv[next];
        if (IsHelpOption(argument)) {
            std::printf("%s%s", tool.usage, kCommonUsage);
            return Finish();
        }
        if (Matches(kLongVersionOption, argument)) {
            std::printf("%s\n", VersionBanner(tool).c_str());
            return Finish();
        }
        if (Matches(kVersionOption, argument)) {
            std::fprintf(StreamOf(tool.bannerStream), "%s\n", VersionBanner(tool).c_str());
            // Only "-version" lets the scan go on: with more arguments after it the banner is
            // printed and the conversion still runs.
            if (++next == argc)
                return Finish();
            continue;
        }
        const ConverterOption* option = FindOption(tool, argument);
        if (!option) {
            std::fprintf(stderr, "invalid option %s\n", argument);
            return Refuse(tool);
        }
        ++next;
        if (option->flag) {
            *option->flag = true;
        } else {
            // next is already past the option. For "-x 5 in.mid" with "-x" at 1, next is 2 here,
            // argv[2] becomes the value and the files begin at 3. The value is taken even when it
            // begins with '-'.
            if (next == argc) {
                std::fprintf(stderr, "option %s needs a parameter\n", option->name);
                return Refuse(tool);
            }
            *option->value = argv[next++];
        }
    }

    // Arguments beyond the files a tool needs are ignored.
    if (argc - next < tool.fileArguments)
        return Refuse(tool);
    ScannedArguments files;
    files.source = argv[next];
    if (tool.fileArguments == 2) {
        files.destination = argv[next + 1];
        if (IsSameFile(files.source, files.destination)) {
            ReportSameFile();
            files.finished = true;
            files.result = 1;
        }
    }
    return files;
}

bool IsSameFile(const std::string& first, const std::string& second)
{
    // Compared as text first, since equal names must count as one file even when no such file
    // exists.
    if (first == second)
        return true;
    // Fails, and so answers false, when either file does not exist yet.
    std::error_code unknown;
    // With the error_code argument a failure is returned instead of thrown.
    return std::filesystem::equivalent(first, second, unknown);
}
