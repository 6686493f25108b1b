// trakmerg's failures: every run that cannot complete its output returns 1, leaving a well-formed
// file with what was merged. Its refusals of a source stand with the other tools' in RefusedSourceTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/converters/EventBytes.h"
#include "tests/converters/SmfChunks.h"
#include "tests/converters/TrackMergeRun.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

// The events before a damaged one are kept in a well-formed file, but the conversion is not complete.
TEST(TrackMergeFailureTest, ADamagedEventEndsTheMergeWithResultOne)
{
    TempDir dir;
    SmfBuilder()
        .Header(1, 2, 96)
        .Track(Concat({Event(0, kTempoEvent), Event(100, {0xF1}), EndOfTrack()}))
        .Track(Concat({Event(50, {0x90, 0x3C, 0x40}), Event(100, {0x80, 0x3C, 0x40}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = TrackMerge({"-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "error: unexpected command byte F1\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});

    // What was merged before the damage is no output: nothing is said to be written.
    ToolRun loud = TrackMerge({}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(loud.result, 1);
    EXPECT_EQ(loud.err.find("output written to"), std::string::npos) << loud.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});
}

// A track declared longer than the file: after its last whole event the look-ahead runs out of bytes.
TEST(TrackMergeFailureTest, ALookAheadPastTheEndOfTheFileGivesOne)
{
    TempDir dir;
    Bytes events = Concat({Event(0, {0x90, 0x3C, 0x40}), Event(0, {0x90})});
    SmfBuilder().Header(1, 1, 96).Track(events, 20).WriteTo(dir.File("in.mid"));

    ToolRun run = TrackMerge({}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "error: unexpected end of file\n");
    EXPECT_EQ(run.err.find("output written to"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});
}

TEST(TrackMergeFailureTest, ADestinationThatCannotBeWrittenGivesOne)
{
    TempDir dir;
    SmfBuilder()
        .Header(1, 1, 96)
        .Track(Concat({Event(0, {0x90, 0x3C, 0x64}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    std::string nowhere = dir.File("missing/out.mid");
    ToolRun uncreatable = TrackMerge({}, dir.File("in.mid"), nowhere);
    EXPECT_EQ(uncreatable.result, 1);
    EXPECT_EQ(uncreatable.err, "cannot create " + nowhere + "\n");

    ToolRun full = TrackMerge({}, dir.File("in.mid"), "/dev/full");
    EXPECT_EQ(full.result, 1);
    const std::string report = "error: write error on /dev/full: No space left on device\n";
    EXPECT_NE(full.err.find(report), std::string::npos) << full.err;
    EXPECT_EQ(full.err.find(report), full.err.rfind("error:")) << "reported once: " << full.err;
    EXPECT_EQ(full.err.find("output written to"), std::string::npos) << full.err;
}
