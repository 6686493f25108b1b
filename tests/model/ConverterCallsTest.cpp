// The argument vectors handed to the converters, and how their results are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/ConverterCalls.h"

namespace {

// Checks which arguments reach a converter and how its exit code becomes a bool. RecordingEntry
// takes the converter's place: it copies the arguments it receives into g_arguments and returns
// g_result. Both are globals that outlive a single call, so a test sets g_result before the call
// and reads g_arguments after it.
std::vector<std::string> g_arguments;
int g_result = 0;

int RecordingEntry(int argc, const char* const* argv)
{
    g_arguments.assign(argv, argv + argc);
    return g_result;
}

using Arguments = std::vector<std::string>;

TEST(RunConverter, ToolInputOutput)
{
    g_result = 0;
    EXPECT_TRUE(RunConverter("chansplt", "/m/song.bak", "/m/song.mid", RecordingEntry));
    EXPECT_EQ(g_arguments, (Arguments{"chansplt", "/m/song.bak", "/m/song.mid"}));
    g_result = 1;
    EXPECT_FALSE(RunConverter("trakmerg", "a.bak", "a.mid", RecordingEntry));
    g_result = -1;
    // A negative code is a failure just as 1 is, so only 0 may count as success.
    EXPECT_FALSE(RunConverter("trakmerg", "a.bak", "a.mid", RecordingEntry));
}

TEST(RunSongSplit, QuietWithPrefix)
{
    g_result = 0;
    EXPECT_TRUE(RunSongSplit("/m/song", "/m/song.mid", RecordingEntry));
    EXPECT_EQ(g_arguments, (Arguments{"songsplt", "-q", "-prefix", "/m/song", "/m/song.mid"}));
    g_result = 1;
    EXPECT_FALSE(RunSongSplit("/m/song", "/m/song.mid", RecordingEntry));
}

TEST(PathArgument, PathsThatLookLikeOptionsNameTheSameFile)
{
    g_result = 0;
    RunConverter("songpack", "-version.bak", "-q.mid", RecordingEntry);
    EXPECT_EQ(g_arguments, (Arguments{"songpack", "./-version.bak", "./-q.mid"}));
    RunSongSplit("-song", "-song.mid", RecordingEntry);
    // The prefix stays "-song" because it follows -prefix as that option's value; only the path
    // argument gets "./".
    EXPECT_EQ(g_arguments, (Arguments{"songsplt", "-q", "-prefix", "-song", "./-song.mid"}));
    EXPECT_EQ(PathArgument("dir/-x.mid"), "dir/-x.mid");
    EXPECT_EQ(PathArgument("/-x.mid"), "/-x.mid");
}

}  // namespace
