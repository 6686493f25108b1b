// trakmerg's failures: every refusal of the source before the destination is touched, and every run
// that cannot complete its output returns 1, leaving a well-formed file with what was merged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EventBytes.h"
#include "SmfBuilder.h"
#include "SmfChunks.h"
#include "TempDir.h"
#include "TrakmergRun.h"

namespace {

const Bytes kKeep = {'k', 'e', 'e', 'p'};

Bytes ManyTracks(int count)
{
    SmfBuilder file;
    file.Header(1, -1, 96);
    for (int i = 0; i < count; ++i)
        file.Track(EndOfTrack());
    return file.Build();
}

struct RefusedSource {
    const char* label;
    Bytes bytes;  // empty: no source file at all
    bool quiet;
    std::string out;
    std::string err;  // with %s for the source path
};

// Test names show the label, not the bytes of the case.
void PrintTo(const RefusedSource& param, std::ostream* out)
{
    *out << param.label;
}

}  // namespace

class TrakmergRefusalTest : public testing::TestWithParam<RefusedSource> {};

// Refused before the destination is opened: an existing destination keeps its bytes.
TEST_P(TrakmergRefusalTest, ReportsAndLeavesTheDestinationAlone)
{
    TempDir dir;
    const RefusedSource& refused = GetParam();
    std::string source = dir.File("in.mid");
    if (!refused.bytes.empty())
        SmfBuilder::WriteFileBytes(source, refused.bytes);
    SmfBuilder::WriteFileBytes(dir.File("out.mid"), kKeep);

    ToolRun run = Trakmerg(refused.quiet ? std::vector<std::string>{"-quiet"} : std::vector<std::string>{}, source,
                           dir.File("out.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, refused.out);
    EXPECT_EQ(run.err, WithPath(refused.err, source));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")), kKeep);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, TrakmergRefusalTest,
    testing::Values(
        RefusedSource{"missing", {}, false, "", "%s: No such file or directory\n"},
        RefusedSource{"not_midi", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, false, "error: missing midi header MThd\n", ""},
        RefusedSource{"format_0", SmfBuilder().Header(0, 1, 96).Track(EndOfTrack()).Build(), false, "",
                      "%s is already format 0\n"},
        RefusedSource{"format_0_quiet", SmfBuilder().Header(0, 1, 96).Track(EndOfTrack()).Build(), true, "", ""},
        RefusedSource{"format_2_also_when_quiet", SmfBuilder().Header(2, 1, 96).Track(EndOfTrack()).Build(), true,
                      "", "%s is format 2. This program does not convert it to 0.\n"},
        RefusedSource{"missing_track_chunk", SmfBuilder().Header(1, 2, 96).Track(EndOfTrack()).Build(), false,
                      "error: unexpected end of file\nerror: missing midi track MTrk\n", ""},
        // The first delta of the last track lies past the end of the file.
        RefusedSource{"track_cut_before_its_first_delta",
                      SmfBuilder().Header(1, 2, 96).Track(EndOfTrack()).Track({}, 8).Build(), false,
                      "error: unexpected end of file\n", ""},
        RefusedSource{"256_tracks", ManyTracks(256), false, "", "too many tracks\n"}),
    [](const testing::TestParamInfo<RefusedSource>& info) { return std::string(info.param.label); });

// The events before a damaged one are kept in a well-formed file, but the conversion is not complete.
TEST(TrakmergFailureTest, ADamagedEventEndsTheMergeWithResultOne)
{
    TempDir dir;
    SmfBuilder()
        .Header(1, 2, 96)
        .Track(Concat({Event(0, kTempoEvent), Event(100, {0xF1}), EndOfTrack()}))
        .Track(Concat({Event(50, {0x90, 0x3C, 0x40}), Event(100, {0x80, 0x3C, 0x40}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = Trakmerg({"-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "error: unexpected command byte F1\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});

    // What was merged before the damage is no output: nothing is said to be written.
    ToolRun loud = Trakmerg({}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(loud.result, 1);
    EXPECT_EQ(loud.err.find("output written to"), std::string::npos) << loud.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});
}

// A track declared longer than the file: after its last whole event the look-ahead runs out of bytes.
TEST(TrakmergFailureTest, ALookAheadPastTheEndOfTheFileGivesOne)
{
    TempDir dir;
    Bytes events = Concat({Event(0, {0x90, 0x3C, 0x40}), Event(0, {0x90})});
    SmfBuilder().Header(1, 1, 96).Track(events, 20).WriteTo(dir.File("in.mid"));

    ToolRun run = Trakmerg({}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "error: unexpected end of file\n");
    EXPECT_EQ(run.err.find("output written to"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});
}

TEST(TrakmergFailureTest, ADestinationThatCannotBeWrittenGivesOne)
{
    TempDir dir;
    SmfBuilder().Header(1, 1, 96).Track(Concat({Event(0, {0x90, 0x3C, 0x64}), EndOfTrack()})).WriteTo(dir.File("in.mid"));

    std::string nowhere = dir.File("missing/out.mid");
    ToolRun uncreatable = Trakmerg({}, dir.File("in.mid"), nowhere);
    EXPECT_EQ(uncreatable.result, 1);
    EXPECT_EQ(uncreatable.err, "cannot create " + nowhere + "\n");

    ToolRun full = Trakmerg({}, dir.File("in.mid"), "/dev/full");
    EXPECT_EQ(full.result, 1);
    const std::string report = "error: write error on /dev/full: No space left on device\n";
    EXPECT_NE(full.err.find(report), std::string::npos) << full.err;
    EXPECT_EQ(full.err.find(report), full.err.rfind("error:")) << "reported once: " << full.err;
    EXPECT_EQ(full.err.find("output written to"), std::string::npos) << full.err;
}
