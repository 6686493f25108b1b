// songpack: the copier's copy of a format 0 file with the format made 2; read errors, unwritable
// and full destinations give 1. Refused sources: RefusedSourceTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converters/ConverterEntries.h"
#include "tests/converters/EventBytes.h"
#include "tests/converters/SmfChunks.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

// Events that the copier writes back exactly as they stand.
Bytes SongEvents()
{
    return Concat({Event(0, kTempoEvent), Event(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}),
                   Event(0, {0xFF, 0x03, 0x04, 's', 'o', 'n', 'g'}), Event(0, {0xB0, 0x07, 0x64}),
                   Event(0, {0x90, 0x3C, 0x64}), Event(96, {0x80, 0x3C, 0x40}), EndOfTrack(12)});
}

Bytes AsFormatTwo(Bytes smf)
{
    smf[9] = 2;
    return smf;
}

ToolRun SongPack(const std::string& source, const std::string& destination)
{
    return RunTool(songpack_main, {"songpack", source, destination});
}

struct PackedSource {
    const char* label;
    Bytes bytes;
    std::string err = "";
};

// Test names and failures show the label only.
void PrintTo(const PackedSource& param, std::ostream* out)
{
    *out << param.label;
}

}  // namespace

class SongPackCopyTest : public testing::TestWithParam<PackedSource> {};

TEST_P(SongPackCopyTest, TheOutputIsTheSourceWithFormatTwo)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in.mid"), GetParam().bytes);
    ToolRun run = SongPack(dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")), AsFormatTwo(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SongPackCopyTest,
    testing::Values(
        PackedSource{"one_track", SmfBuilder().Header(0, 1, 96).Track(SongEvents()).Build()},
        PackedSource{"smpte_division", SmfBuilder().Header(0, 1, 0xE728).Track(SongEvents()).Build()},
        PackedSource{"longer_header", SmfBuilder().Header(0, 1, 480, {0x12, 0x34}).Track(SongEvents()).Build()},
        // The header says format 0 but there are two tracks: both become songs, with one warning.
        PackedSource{"two_tracks", SmfBuilder().Header(0, 2, 96).Track(SongEvents()).Track(SongEvents()).Build(),
                     "warning: wrong midi type\n"}),
    [](const testing::TestParamInfo<PackedSource>& info) { return std::string(info.param.label); });

TEST(SongPackTest, AReadErrorLeavesNoOutputAndGivesOne)
{
    TempDir dir;
    // The data byte 3C without a status stands at offset 0x1E.
    SmfBuilder()
        .Header(0, 1, 96)
        .Track(Concat({Event(0, kTempoEvent), Event(0, {0x3C, 0x40}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = SongPack(dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "error: illegal midi command 3C\n" + dir.File("in.mid") + ": midi read error at 001E\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});
}

TEST(SongPackTest, ADestinationThatCannotBeWrittenGivesOne)
{
    TempDir dir;
    SmfBuilder().Header(0, 1, 96).Track(SongEvents()).WriteTo(dir.File("in.mid"));

    std::string nowhere = dir.File("missing/out.mid");
    ToolRun uncreatable = SongPack(dir.File("in.mid"), nowhere);
    EXPECT_EQ(uncreatable.result, 1);
    EXPECT_EQ(uncreatable.err, "cannot create " + nowhere + "\n");

    ToolRun full = SongPack(dir.File("in.mid"), "/dev/full");
    EXPECT_EQ(full.result, 1);
    EXPECT_EQ(full.err, "error: write error on /dev/full: No space left on device\n");
}
