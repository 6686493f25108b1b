// Fills the converters' argument vectors.
#include "app/model/ConverterCalls.h"

std::string PathArgument(const std::string& path)
{
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

bool RunConverter(const std::string& tool, const std::string& input, const std::string& output, ConverterEntry entry)
{
    const std::string inputArgument = PathArgument(input);
    const std::string outputArgument = PathArgument(output);
    const char* const argv[] = {tool.c_str(), inputArgument.c_str(), outputArgument.c_str()};
    return entry(3, argv) == 0;
}

bool RunSongSplit(const std::string& prefix, const std::string& input, ConverterEntry entry)
{
    // The prefix is consumed as the parameter of "-prefix", so it is never read as an option.
    const std::string inputArgument = PathArgument(input);
    const char* const argv[] = {"songsplt", "-q", "-prefix", prefix.c_str(), inputArgument.c_str()};
    return entry(5, argv) == 0;
}
