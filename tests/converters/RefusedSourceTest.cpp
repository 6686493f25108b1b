// Every converter's refusal of a source it cannot convert: its words on their streams and result 1,
// given before any output is opened, so nothing is created and an existing destination keeps its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

const Bytes kKeep = {'k', 'e', 'e', 'p'};
const Bytes kRiffHeader = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
const Bytes kJunk = {'j', 'u', 'n', 'k'};

// A tool as the cases run it: its entry and the command line before the files.
struct Tool {
    ConverterEntry entry;
    std::vector<std::string> argv;
    bool takesDestination = true;  // songsplt names its outputs itself
};

const Tool kChanSplit{chansplt_main, {"chansplt"}};
const Tool kSongPack{songpack_main, {"songpack"}};
const Tool kSongSplit{songsplt_main, {"songsplt", "-q"}, false};
const Tool kTrackMerge{trakmerg_main, {"trakmerg"}};
const Tool kQuietTrackMerge{trakmerg_main, {"trakmerg", "-quiet"}};

struct RefusedSource {
    const char* label;
    Tool tool;
    Bytes bytes;  // empty: no source file at all
    std::string out;
    std::string err;  // %s stands for the source path
};

// Test names and failures show the label only.
void PrintTo(const RefusedSource& param, std::ostream* out)
{
    *out << param.label;
}

Bytes FileOfFormat(int format)
{
    return SmfBuilder().Header(format, 1, 96).Track(EndOfTrack()).Build();
}

Bytes ManyTracks(int count)
{
    SmfBuilder file;
    file.Header(1, -1, 96);
    for (int i = 0; i < count; ++i)
        file.Track(EndOfTrack());
    return file.Build();
}

}  // namespace

class RefusedSourceTest : public testing::TestWithParam<RefusedSource> {};

TEST_P(RefusedSourceTest, ReportsAndTouchesNoOutput)
{
    TempDir dir;
    dir.Enter();  // where an output named by the tool itself would appear
    const RefusedSource& refused = GetParam();
    const std::string source = dir.File("in.mid");
    if (!refused.bytes.empty())
        SmfBuilder::WriteFileBytes(source, refused.bytes);
    const std::vector<std::string> before = dir.Names();
    std::vector<std::string> argv = refused.tool.argv;
    argv.push_back(source);
    if (refused.tool.takesDestination)
        argv.push_back(dir.File("out.mid"));

    ToolRun fresh = RunTool(refused.tool.entry, argv);
    EXPECT_EQ(fresh.result, 1);
    EXPECT_EQ(fresh.out, refused.out);
    EXPECT_EQ(fresh.err, WithPath(refused.err, source));
    EXPECT_EQ(dir.Names(), before) << "a refused source creates no file";

    if (!refused.tool.takesDestination)
        return;
    SmfBuilder::WriteFileBytes(dir.File("out.mid"), kKeep);
    ToolRun existing = RunTool(refused.tool.entry, argv);
    EXPECT_EQ(existing.result, 1);
    EXPECT_EQ(existing.out, refused.out);
    EXPECT_EQ(existing.err, WithPath(refused.err, source));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")), kKeep);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedSourceTest,
    testing::Values(
        RefusedSource{"chansplt_missing", kChanSplit, {}, "", "%s: No such file or directory\n"},
        RefusedSource{"songpack_missing", kSongPack, {}, "", "%s: No such file or directory\n"},
        RefusedSource{"songsplt_missing", kSongSplit, {}, "", "%s: No such file or directory\n"},
        RefusedSource{"trakmerg_missing", kTrackMerge, {}, "", "%s: No such file or directory\n"},

        RefusedSource{"chansplt_not_midi", kChanSplit, kRiffHeader, "",
                      "error: missing midi header MThd\nfile %s is not a valid standard midi file\n"},
        RefusedSource{"songpack_not_midi", kSongPack, kJunk, "",
                      "error: missing midi header MThd\n%s: midi read error at 0000\n"},
        RefusedSource{"songsplt_not_midi", kSongSplit, kJunk, "error: missing midi header MThd\n",
                      "%s: midi read error at 0000\n"},
        RefusedSource{"trakmerg_not_midi", kTrackMerge, kRiffHeader, "error: missing midi header MThd\n", ""},

        // Each tool converts one format only.
        RefusedSource{"chansplt_format_1", kChanSplit, FileOfFormat(1), "", "file %s is already format 1\n"},
        RefusedSource{"chansplt_format_2", kChanSplit, FileOfFormat(2), "",
                      "%s: cannot convert midi format 2 to format 1\n"},
        RefusedSource{"songpack_format_1", kSongPack, FileOfFormat(1), "",
                      "This file is not midi format 0. Its format 1.\n"},
        RefusedSource{"songpack_format_2", kSongPack, FileOfFormat(2), "",
                      "This file is not midi format 0. Its format 2.\n"},
        RefusedSource{"songsplt_format_0", kSongSplit, FileOfFormat(0), "",
                      "This file is not midi format 2. Its format 0.\n%s: midi read error at 0000\n"},
        RefusedSource{"songsplt_format_1", kSongSplit, FileOfFormat(1), "",
                      "This file is not midi format 2. Its format 1.\n%s: midi read error at 0000\n"},
        RefusedSource{"trakmerg_format_0", kTrackMerge, FileOfFormat(0), "", "%s is already format 0\n"},
        RefusedSource{"trakmerg_format_0_quiet", kQuietTrackMerge, FileOfFormat(0), "", ""},
        RefusedSource{"trakmerg_format_2_also_when_quiet", kQuietTrackMerge, FileOfFormat(2), "",
                      "%s is format 2. This program does not convert it to 0.\n"},

        // A merge reads every track before it opens the destination.
        RefusedSource{"trakmerg_missing_track_chunk", kTrackMerge,
                      SmfBuilder().Header(1, 2, 96).Track(EndOfTrack()).Build(),
                      "error: unexpected end of file\nerror: missing midi track MTrk\n", ""},
        // The first delta of the last track lies past the end of the file.
        RefusedSource{"trakmerg_track_cut_before_its_first_delta", kTrackMerge,
                      SmfBuilder().Header(1, 2, 96).Track(EndOfTrack()).Track({}, 8).Build(),
                      "error: unexpected end of file\n", ""},
        RefusedSource{"trakmerg_256_tracks", kTrackMerge, ManyTracks(256), "", "too many tracks\n"}),
    [](const testing::TestParamInfo<RefusedSource>& info) { return std::string(info.param.label); });
