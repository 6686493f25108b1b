// The options every tool takes beside its own: "--help" and "-h" print the usage and the common
// options, "--version" the banner, each on standard output and ending the run at once; and the
// banner's build date.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "converters/common/ConverterOptions.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

const std::string kCommonUsage = "--help, -h\tshow this text\n"
                                 "--version\tshow the version\n";

struct Tool {
    const char* name;
    ConverterEntry entry;
    const char* version;
};

const Tool kTools[] = {
    {"chansplt", chansplt_main, "1.3"},
    {"trakmerg", trakmerg_main, "1.6"},
    {"songsplt", songsplt_main, "1.1"},
    {"songpack", songpack_main, "1.0"},
};

// Test names and failures show the tool's name only.
void PrintTo(const Tool& tool, std::ostream* out)
{
    *out << tool.name;
}

class CommonOptionsTest : public testing::TestWithParam<Tool> {
protected:
    void SetUp() override { dir.Enter(); }
    TempDir dir;
};

TEST_P(CommonOptionsTest, HelpPrintsTheUsageAndTheCommonOptions)
{
    const Tool& tool = GetParam();
    // The usage a refusal writes, on whichever stream the tool writes it.
    ToolRun refused = RunTool(tool.entry, {tool.name});
    std::string usage = refused.out + refused.err;
    // Before file names, which are then left alone.
    const std::vector<std::vector<std::string>> commands = {
        {tool.name, "--help"},
        {tool.name, "-h"},
        {tool.name, "-h", "a.mid", "b.mid"},
    };
    for (const auto& command : commands) {
        ToolRun run = RunTool(tool.entry, command);
        EXPECT_EQ(run.result, 0) << command[1];
        EXPECT_TRUE(run.out.size() >= usage.size() + kCommonUsage.size()) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - usage.size() - kCommonUsage.size()), usage + kCommonUsage);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_P(CommonOptionsTest, LongVersionPrintsTheBannerOnStandardOutputAndConvertsNothing)
{
    const Tool& tool = GetParam();
    SmfBuilder().Header(0, 1, 96).Track(EndOfTrack()).WriteTo(dir.File("zero.mid"));
    ToolRun run = RunTool(tool.entry, {tool.name, "--version", "zero.mid", "out.mid"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out.rfind(std::string(tool.name) + " version " + tool.version + ", built ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.mid")));
}

TEST_P(CommonOptionsTest, OnlyTheWholeWordsAreTaken)
{
    const Tool& tool = GetParam();
    for (const char* near : {"--helpme", "-hx", "--versions"}) {
        ToolRun run = RunTool(tool.entry, {tool.name, near, "a.mid", "b.mid"});
        EXPECT_EQ(run.result, 1) << near;
        EXPECT_NE(run.err.find(std::string("invalid option ") + near), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, CommonOptionsTest, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

TEST(BuildDateText, WritesTheDateAsCompilersDo)
{
    struct Case {
        std::time_t time;
        const char* text;
    } cases[] = {
        {0, "Jan  1 1970"},
        {951825599, "Feb 29 2000"},  // the last second of a leap day
        {1703462400, "Dec 25 2023"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildDateText(c.time), c.text) << c.time;
}

}  // namespace
