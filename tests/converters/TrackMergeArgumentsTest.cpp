// trakmerg's command line: refusals with the usage text, the banner on standard error, the two-letter
// switches, and switches that do not outlive their call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/converters/EventBytes.h"
#include "tests/converters/TrackMergeRun.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// Compared whole with standard error, so every tab, line break and the space after "conflicting
// channel by" count.
const std::string kUsage = "usage: trakmerg [-quiet] [-exact] srcfile.mid dstfile.mid\n"
                           "-quiet\tbe quiet, don't tell percentage\n"
                           "-exact\tsolve merging tracks with conflicting channel by \n"
                           "\trefreshing all track parameters before playing notes\n"
                           "trakmerg merges channels into one track\n"
                           "This program only converts format 1 midi files.\n";

// Only the start is fixed here; tests match it as a prefix and leave the rest of the line open.
const std::string kBannerStart = "trakmerg version 1.6, built ";

// One refused command line: argv includes the program name, and err is the complete text expected
// on standard error.
struct ScanCase {
    const char* label;
    std::vector<std::string> argv;
    int result;
    std::string err;
};

// Test names show the label, not the bytes of the case.
void PrintTo(const ScanCase& param, std::ostream* out)
{
    *out << param.label;
}

// The smallest useful source: format 1 with a single track holding one note-on and its end.
void WriteFormat1(const std::string& path)
{
    SmfBuilder().Header(1, 1, 96).Track(Concat({Event(0, {0x90, 0x3C, 0x40}), EndOfTrack()})).WriteTo(path);
}

}  // namespace

class TrackMergeArgumentScanTest : public testing::TestWithParam<ScanCase> {};

// The current folder is a fresh empty one, so an output created under a relative name such as
// b.mid would show up in the final check.
TEST_P(TrackMergeArgumentScanTest, RefusesOnStandardErrorWithoutTouchingAFile)
{
    TempDir dir;
    dir.Enter();
    const ScanCase& scan = GetParam();
    ToolRun run = RunTool(trakmerg_main, scan.argv);
    EXPECT_EQ(run.result, scan.result);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, scan.err);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// None of the named files exist, so each refusal has to come from the arguments alone. The labels
// become test names through the last argument, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TrackMergeArgumentScanTest,
    testing::Values(ScanCase{"no_arguments", {"trakmerg"}, 1, kUsage},
                    ScanCase{"one_file", {"trakmerg", "-q", "a.mid"}, 1, kUsage},
                    ScanCase{"unknown_option", {"trakmerg", "-x", "a.mid", "b.mid"}, 1, "invalid option -x\n" + kUsage},
                    ScanCase{"lone_dash", {"trakmerg", "-", "a.mid", "b.mid"}, 1, "invalid option -\n" + kUsage},
                    ScanCase{"same_name", {"trakmerg", "a.mid", "a.mid"}, 1, "cannot convert midi to same file\n"}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.label); });

TEST(TrackMergeArgumentsTest, VersionAloneWritesTheBannerOnStandardError)
{
    TempDir dir;
    dir.Enter();
    ToolRun run = RunTool(trakmerg_main, {"trakmerg", "-version"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(kBannerStart, 0), 0u) << run.err;
    // The first line break is also the last character, so the banner is exactly one line. On empty
    // text both sides would be npos and agree; the prefix check above rules that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The version switch ends the call only when no files follow; here the banner is written and the
// conversion still runs, with the short -v and -e mixed with the long -quiet.
TEST(TrackMergeArgumentsTest, VersionBeforeTheFilesIsFollowedByTheConversion)
{
    TempDir dir;
    WriteFormat1(dir.File("in.mid"));
    ToolRun run = TrackMerge({"-v", "-e", "-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err.rfind(kBannerStart, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "quiet: nothing after the banner";
    EXPECT_TRUE(std::filesystem::exists(dir.File("out.mid")));
}

// Two names of one file would truncate the source before reading it.
TEST(TrackMergeArgumentsTest, TwoNamesOfOneFileAreTheSameFile)
{
    TempDir dir;
    WriteFormat1(dir.File("in.mid"));
    Bytes source = SmfBuilder::ReadFileBytes(dir.File("in.mid"));
    dir.Enter();
    // One name is relative to the current folder and the other goes through the temporary folder's
    // path, so comparing the two as text would not find them equal.
    ToolRun run = TrackMerge({}, "in.mid", dir.File("in.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "cannot convert midi to same file\n");
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("in.mid")), source);
}

// The tool's main function is called twice within one process, so a quiet switch kept in a global
// would silence the second call as well. That call must report its output again, which it writes
// over the first one's file.
TEST(TrackMergeArgumentsTest, SwitchesAreSetAgainForEveryCall)
{
    TempDir dir;
    WriteFormat1(dir.File("in.mid"));
    EXPECT_EQ(TrackMerge({"-quiet"}, dir.File("in.mid"), dir.File("out.mid")).err, "");
    ToolRun loud = TrackMerge({}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(loud.result, 0);
    EXPECT_NE(loud.err.find("output written to"), std::string::npos) << loud.err;
}
