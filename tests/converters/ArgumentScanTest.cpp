// The command line of chansplt, songsplt and songpack: results, banners, usage texts and refusals,
// each on its own stream, before any file is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

// Runs the entry points of three converters through RunTool with prepared command lines and checks
// the result code and the text on each output stream. Two tables drive the parameterized tests:
// refusals are compared text for text, while version banners go through IsBanner, which leaves the
// text after "built " open. Both kinds run in an empty temporary folder that must still be empty
// afterwards. Two plain tests at the end work on real files: a banner followed by a conversion,
// and one file given under two names. The usage texts are exact expectations, so rewording a
// tool's usage means changing them here too.
const std::string kChanSplitUsage = "usage: chansplt srcfile.mid dstfile.mid\n"
                                    "split channels into separate tracks\n"
                                    "This program only converts format 0 midi files.\n";
const std::string kSongSplitUsage = "songsplt splits midi2 sequences into some midi0 sequences\n"
                                    "usage: songsplt [-q] [-prefix out] midi2fmt.mid\n"
                                    "-q\t\tbe quiet\n"
                                    "-prefix out\tuses out as prefix for output filenames out*.mid\n";
// Unlike the other two usage texts, this one is expected on standard output, so the songpack cases
// hold it in the out field.
const std::string kSongPackUsage = "songpack converts a format 0 midi into rarely used format 2\n"
                                   "usage: songpack midi0.mid midi2.mid\n";

// One refused command line with the exact text expected on each stream; an empty string means that
// the stream must stay silent.
struct ScanCase {
    const char* label;
    ConverterEntry entry;
    // Starts with the tool's own name, as a C argument vector does, so the first real argument is
    // at index 1.
    std::vector<std::string> argv;
    int result;
    std::string out;
    std::string err;
};

// Test names and failures show the label only.
void PrintTo(const ScanCase& param, std::ostream* out)
{
    *out << param.label;
}

// Whether a banner line names the tool and its version.
bool IsBanner(const std::string& text, const std::string& tool, const std::string& version)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also proves the text is not empty before back() is called. The first newline must be the
    // last character, which rules out a second line such as a usage text after the banner.
    return text.rfind(tool + " version " + version + ", built ", 0) == 0 && text.back() == '\n' &&
           text.find('\n') == text.size() - 1;
}

}  // namespace

class ArgumentScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ArgumentScanTest, GivesTheResultAndTextsOnTheirStreams)
{
    TempDir dir;
    dir.Enter();  // no stray file can reach the project
    const ScanCase& scan = GetParam();
    ToolRun run = RunTool(scan.entry, scan.argv);
    EXPECT_EQ(run.result, scan.result);
    EXPECT_EQ(run.out, scan.out);
    EXPECT_EQ(run.err, scan.err);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "a refused command line touches no file";
}

// The names a.mid and b.mid are never created, so the same-name refusals must come from the names
// alone. With "-q -prefix p" the p is taken as the prefix, which leaves no file and gives the bare
// usage. "-quiet" and "-pre" show that songsplt wants its options as whole words. For songpack's
// unknown option the message and the usage part ways: the first goes to standard error, the second
// to standard output.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ArgumentScanTest,
    testing::Values(
        ScanCase{"chansplt_no_arguments", chansplt_main, {"chansplt"}, 1, "", kChanSplitUsage},
        ScanCase{"chansplt_one_file", chansplt_main, {"chansplt", "a.mid"}, 1, "", kChanSplitUsage},
        ScanCase{"chansplt_lone_dash",
                 chansplt_main,
                 {"chansplt", "-", "a.mid", "b.mid"},
                 1,
                 "",
                 "invalid option -\n" + kChanSplitUsage},
        ScanCase{"chansplt_unknown_option",
                 chansplt_main,
                 {"chansplt", "-quiet", "a.mid", "b.mid"},
                 1,
                 "",
                 "invalid option -quiet\n" + kChanSplitUsage},
        ScanCase{"chansplt_dash_file_is_an_option",
                 chansplt_main,
                 {"chansplt", "-a.mid", "b.mid", "c.mid"},
                 1,
                 "",
                 "invalid option -a.mid\n" + kChanSplitUsage},
        ScanCase{"chansplt_same_name",
                 chansplt_main,
                 {"chansplt", "a.mid", "a.mid"},
                 1,
                 "",
                 "cannot convert midi to same file\n"},
        ScanCase{"songsplt_no_arguments", songsplt_main, {"songsplt"}, 1, "", kSongSplitUsage},
        ScanCase{"songsplt_only_options", songsplt_main, {"songsplt", "-q", "-prefix", "p"}, 1, "", kSongSplitUsage},
        ScanCase{"songsplt_whole_word_q",
                 songsplt_main,
                 {"songsplt", "-quiet", "a.mid"},
                 1,
                 "",
                 "invalid option -quiet\n" + kSongSplitUsage},
        ScanCase{"songsplt_whole_word_prefix",
                 songsplt_main,
                 {"songsplt", "-pre", "x", "a.mid"},
                 1,
                 "",
                 "invalid option -pre\n" + kSongSplitUsage},
        ScanCase{"songsplt_prefix_last",
                 songsplt_main,
                 {"songsplt", "-prefix"},
                 1,
                 "",
                 "option -prefix needs a parameter\n" + kSongSplitUsage},
        ScanCase{"songpack_no_arguments", songpack_main, {"songpack"}, 1, kSongPackUsage, ""},
        ScanCase{"songpack_one_file", songpack_main, {"songpack", "a.mid"}, 1, kSongPackUsage, ""},
        ScanCase{"songpack_unknown_option",
                 songpack_main,
                 {"songpack", "-q", "a.mid", "b.mid"},
                 1,
                 kSongPackUsage,
                 "invalid option -q\n"},
        ScanCase{"songpack_same_name",
                 songpack_main,
                 {"songpack", "a.mid", "a.mid"},
                 1,
                 "",
                 "cannot convert midi to same file\n"}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.label); });

namespace {
// Holds the tool name and version in place of a full expected text, since the end of the banner
// line is not fixed here.
struct BannerCase {
    const char* label;
    ConverterEntry entry;
    std::vector<std::string> argv;
    const char* tool;
    const char* version;
};

// Test names and failures show the label only.
void PrintTo(const BannerCase& param, std::ostream* out)
{
    *out << param.label;
}
}  // namespace

class VersionBannerTest : public testing::TestWithParam<BannerCase> {};

TEST_P(VersionBannerTest, OnlyTheBannerOnStandardOutputAndResultZero)
{
    TempDir dir;
    dir.Enter();
    const BannerCase& banner = GetParam();
    ToolRun run = RunTool(banner.entry, banner.argv);
    EXPECT_EQ(run.result, 0);
    // The whole captured output is passed in, so anything printed before or after the banner fails
    // the check too.
    EXPECT_TRUE(IsBanner(run.out, banner.tool, banner.version)) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// None of these command lines names a file, yet the result is 0: the banner request alone makes
// them valid. "-vx" shows that chansplt does not need the whole word "-version", and the "-q" case
// shows that songsplt still sees the request after another option.
INSTANTIATE_TEST_SUITE_P(
    Tools, VersionBannerTest,
    testing::Values(BannerCase{"chansplt", chansplt_main, {"chansplt", "-version"}, "chansplt", "1.3"},
                    BannerCase{"chansplt_two_characters", chansplt_main, {"chansplt", "-vx"}, "chansplt", "1.3"},
                    BannerCase{"songsplt", songsplt_main, {"songsplt", "-version"}, "songsplt", "1.1"},
                    BannerCase{
                        "songsplt_after_options", songsplt_main, {"songsplt", "-q", "-version"}, "songsplt", "1.1"},
                    BannerCase{"songpack", songpack_main, {"songpack", "-version"}, "songpack", "1.0"}),
    [](const testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.label); });

// A plain TEST can share this suite name because the parameterized one is registered under its
// prefix, as Refusals/ArgumentScanTest.
TEST(ArgumentScanTest, BannerBeforeTheFilesThenTheConversion)
{
    TempDir dir;
    // The source must be a valid format 0 file, here one track holding just its end, because this
    // run goes on to convert it.
    SmfBuilder().Header(0, 1, 96).Track(EndOfTrack()).WriteTo(dir.File("zero.mid"));
    ToolRun run = RunTool(songpack_main, {"songpack", "-version", dir.File("zero.mid"), dir.File("two.mid")});
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(IsBanner(run.out, "songpack", "1.0")) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir.File("two.mid")));
}

// The names in each pair differ as strings, so comparing the text of the arguments would not find
// them equal.
TEST(ArgumentScanTest, TwoNamesOfOneFileAreRefusedAndTheFileIsKept)
{
    TempDir dir;
    // The bare names below resolve against the current folder, so they mean the files in dir only
    // after this call.
    dir.Enter();
    Bytes source = SmfBuilder().Header(0, 1, 96).Track(EndOfTrack()).Build();
    SmfBuilder::WriteFileBytes("song.mid", source);
    std::filesystem::create_symlink("song.mid", "link.mid");
    // Three ways to reach song.mid twice: a path through the folder against a bare name, a "./" in
    // front, and a symbolic link as the source.
    const std::vector<std::vector<std::string>> commands = {
        {"chansplt", "song.mid", dir.File("song.mid")},
        {"chansplt", "song.mid", "./song.mid"},
        {"songpack", "link.mid", "song.mid"},
    };
    for (const auto& command : commands) {
        ToolRun run = RunTool(command[0] == "chansplt" ? chansplt_main : songpack_main, command);
        EXPECT_EQ(run.result, 1) << command[2];
        EXPECT_EQ(run.err, "cannot convert midi to same file\n") << command[2];
        // Read back after each command, so the first failure names the command that changed the
        // file.
        EXPECT_EQ(SmfBuilder::ReadFileBytes("song.mid"), source) << command[2];
    }
}
