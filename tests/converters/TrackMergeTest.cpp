// trakmerg: the merge in time order with its tie rule, byte for byte; end-of-track times; the exact
// refresh; the percentage and the quiet switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/converters/EventBytes.h"
#include "tests/converters/TrackMergeRun.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

const Bytes kTimeSignature = {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};

Bytes MergedFile(const Bytes& track, int division = 96)
{
    return SmfBuilder().Header(0, 1, division).Track(track).Build();
}

struct MergeCase {
    const char* label;
    Bytes source;
    Bytes expected;
};

// Test names show the label, not the bytes of the case.
void PrintTo(const MergeCase& param, std::ostream* out)
{
    *out << param.label;
}

}  // namespace

class TrackMergeMergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(TrackMergeMergeTest, WritesTheEventsOfAllTracksInTimeOrder)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in.mid"), GetParam().source);

    ToolRun run = TrackMerge({}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, TrackMergeMergeTest,
    testing::Values(
        // At tick 960 track 1's end-of-track goes first and writes nothing; its 480 ticks go with the
        // note-off, and track 2's end-of-track follows with delta 0.
        MergeCase{"worked_example",
                  SmfBuilder()
                      .Header(1, 2, 96)
                      .Track(Concat({Event(0, kTempoEvent), EndOfTrack(960)}))
                      .Track(Concat({Event(0, {0xC0, 0x05}), Event(480, {0x90, 0x3C, 0x64}),
                                     Event(480, {0x80, 0x3C, 0x40}), EndOfTrack()}))
                      .Build(),
                  MergedFile(Concat({Event(0, kTempoEvent), Event(0, {0xC0, 0x05}), Event(480, {0x90, 0x3C, 0x64}),
                                     Event(480, {0x80, 0x3C, 0x40}), EndOfTrack()}))},
        // Every event of the lower track at a tick before the other's, each track in file order; the
        // tempo track's meta events first.
        MergeCase{"equal_times_lower_track_first",
                  SmfBuilder()
                      .Header(1, 3, 96)
                      .Track(Concat({Event(0, kTimeSignature), Event(0, kTempoEvent), EndOfTrack()}))
                      .Track(Concat({Event(0, {0x90, 0x3C, 0x40}), Event(0, {0x91, 0x40, 0x40}),
                                     Event(100, {0x80, 0x3C, 0x00}), EndOfTrack()}))
                      .Track(Concat({Event(0, {0x92, 0x43, 0x40}), Event(100, {0x82, 0x43, 0x00}), EndOfTrack()}))
                      .Build(),
                  // A note-off of velocity 0 after a note-on is written as a note-on of velocity 0.
                  MergedFile(Concat({Event(0, kTimeSignature), Event(0, kTempoEvent), Event(0, {0x90, 0x3C, 0x40}),
                                     Event(0, {0x91, 0x40, 0x40}), Event(0, {0x92, 0x43, 0x40}),
                                     Event(100, {0x90, 0x3C, 0x00}), Event(0, {0x92, 0x43, 0x00}), EndOfTrack()}))},
        // The merged end-of-track comes at the latest end among the tracks.
        MergeCase{"a_late_end_of_track_lengthens_the_merge",
                  SmfBuilder()
                      .Header(1, 2, 96)
                      .Track(Concat({Event(0, {0x90, 0x3C, 0x40}), Event(100, {0x80, 0x3C, 0x40}), EndOfTrack(480)}))
                      .Track(Concat({Event(50, {0x91, 0x40, 0x40}), Event(10, {0x81, 0x40, 0x40}), EndOfTrack()}))
                      .Build(),
                  MergedFile(Concat({Event(0, {0x90, 0x3C, 0x40}), Event(50, {0x91, 0x40, 0x40}),
                                     Event(10, {0x81, 0x40, 0x40}), Event(40, {0x80, 0x3C, 0x40}), EndOfTrack(480)}))},
        MergeCase{"no_tracks_gives_only_an_end_of_track", SmfBuilder().Header(1, 0, 120).Build(),
                  MergedFile(EndOfTrack(), 120)},
        // A track without data has neither a delta nor an event: it is finished at once.
        MergeCase{"an_empty_track_chunk_is_finished_at_once",
                  SmfBuilder()
                      .Header(1, 3, 96)
                      .Track({})
                      .Track(Concat({Event(7, {0x90, 0x3C, 0x40}), EndOfTrack()}))
                      .Track({})
                      .Build(),
                  MergedFile(Concat({Event(7, {0x90, 0x3C, 0x40}), EndOfTrack()}))},
        // System exclusive, system messages and meta events pass unchanged, also when their data
        // does not fit the reader's window.
        MergeCase{
            "every_kind_of_event_passes",
            SmfBuilder()
                .Header(1, 2, 96)
                .Track(Concat({Event(0, Concat({{0xFF, 0x01}, VarLen(2000), Bytes(2000, 'x')})),
                               Event(5, {0xF0, 0x03, 0x43, 0x12, 0xF7}), EndOfTrack()}))
                .Track(Concat({Event(1, {0xF8}), Event(1, {0xF2, 0x10, 0x20}), Event(1, {0xE3, 0x00, 0x40}),
                               Event(1, {0xA3, 0x3C, 0x10}), Event(1, {0xD3, 0x22}),
                               Event(1, Concat({{0xF0}, VarLen(1500), Bytes(1499, 0x11), {0xF7}})), EndOfTrack()}))
                .Build(),
            MergedFile(Concat({Event(0, Concat({{0xFF, 0x01}, VarLen(2000), Bytes(2000, 'x')})), Event(1, {0xF8}),
                               Event(1, {0xF2, 0x10, 0x20}), Event(1, {0xE3, 0x00, 0x40}), Event(1, {0xA3, 0x3C, 0x10}),
                               Event(1, {0xF0, 0x03, 0x43, 0x12, 0xF7}), Event(0, {0xD3, 0x22}),
                               Event(1, Concat({{0xF0}, VarLen(1500), Bytes(1499, 0x11), {0xF7}})), EndOfTrack()}))}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.label); });

// The merge reads deltas itself, so a pause the reader would take for the end of a track is merged
// like any other and only the writer warns.
TEST(TrackMergeTest, AHugeDeltaIsMergedWithTheWritersWarning)
{
    TempDir dir;
    SmfBuilder()
        .Header(1, 1, 96)
        .Track(Concat({Event(0x1000000, {0x90, 0x3C, 0x40}), Event(10, {0x80, 0x3C, 0x40}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = TrackMerge({"-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, "warning: generating unrealistic large pause\n");
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")),
              MergedFile(Concat({Event(0x1000000, {0x90, 0x3C, 0x40}), Event(10, {0x80, 0x3C, 0x40}), EndOfTrack()})));
}

TEST(TrackMergeTest, TwoHundredFiftyFiveTracksAreMerged)
{
    TempDir dir;
    SmfBuilder source;
    source.Header(1, -1, 96);
    Bytes expected = Event(0, {0x90, 0x3C, 0x40});
    for (int track = 0; track < 255; ++track) {
        source.Track(Concat({Event(0, {0x90, 0x3C, 0x40}), EndOfTrack()}));
        if (track > 0)
            expected = Concat({expected, Event(0, {0x3C, 0x40})});  // running status
    }
    source.WriteTo(dir.File("in.mid"));

    ToolRun run = TrackMerge({"-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0) << run.err;
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")), MergedFile(Concat({expected, EndOfTrack()})));
}

namespace {

// Tracks 1 and 2 both on channel 1: track 1 sets program 5 and volume 100, track 2 volume 50 and
// pan 16, all at tick 0; then their notes alternate.
Bytes ConflictingTracks()
{
    return SmfBuilder()
        .Header(1, 2, 96)
        .Track(Concat({Event(0, {0xC0, 0x05}), Event(0, {0xB0, 0x07, 0x64}), Event(0, {0x90, 0x3C, 0x40}),
                       Event(480, {0x90, 0x3C, 0x00}), Event(0, {0x90, 0x3E, 0x40}), EndOfTrack()}))
        .Track(Concat({Event(0, {0xB0, 0x07, 0x32}), Event(0, {0xB0, 0x0A, 0x10}), Event(240, {0x90, 0x40, 0x40}),
                       Event(480, {0x90, 0x40, 0x00}), Event(0, {0x90, 0x43, 0x40}), EndOfTrack()}))
        .Build();
}

}  // namespace

TEST(TrackMergeTest, WithoutExactTheOutputHoldsExactlyTheSourceEvents)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in.mid"), ConflictingTracks());

    ToolRun run = TrackMerge({"-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")),
              MergedFile(Concat({Event(0, {0xC0, 0x05}), Event(0, {0xB0, 0x07, 0x64}), Event(0, {0x90, 0x3C, 0x40}),
                                 Event(0, {0xB0, 0x07, 0x32}), Event(0, {0xB0, 0x0A, 0x10}),
                                 Event(240, {0x90, 0x40, 0x40}), Event(240, {0x3C, 0x00}), Event(0, {0x3E, 0x40}),
                                 Event(240, {0x40, 0x00}), Event(0, {0x43, 0x40}), EndOfTrack()})));
}

// Before a note, a track's own values that the channel no longer holds are re-sent at the note's
// time; what a track never set (track 1's pan, track 2's program) is never re-sent for it, and a
// note-off is never preceded by a refresh.
TEST(TrackMergeTest, ExactResendsATracksOwnSettingsBeforeItsNotes)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in.mid"), ConflictingTracks());

    ToolRun run = TrackMerge({"-exact", "-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")),
              MergedFile(Concat({Event(0, {0xC0, 0x05}), Event(0, {0xB0, 0x07, 0x64}), Event(0, {0x90, 0x3C, 0x40}),
                                 Event(0, {0xB0, 0x07, 0x32}), Event(0, {0xB0, 0x0A, 0x10}),
                                 Event(240, {0x90, 0x40, 0x40}), Event(240, {0x3C, 0x00}), Event(0, {0xB0, 0x07, 0x64}),
                                 Event(0, {0x90, 0x3E, 0x40}), Event(240, {0x40, 0x00}), Event(0, {0xB0, 0x07, 0x32}),
                                 Event(0, {0x90, 0x43, 0x40}), EndOfTrack()})));
}

TEST(TrackMergeTest, ReportsThePercentageThenTheOutputAndQuietWritesNothing)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in.mid"), ConflictingTracks());

    ToolRun loud = TrackMerge({}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(loud.result, 0);
    EXPECT_EQ(loud.out, "");
    const std::string written = "output written to " + dir.File("out.mid") + "\n";
    ASSERT_GT(loud.err.size(), written.size());
    EXPECT_EQ(loud.err.substr(loud.err.size() - written.size()), written);
    // Before it, percentages only, each "<n>%\r", rising.
    int last = -1;
    for (size_t at = 0, end; at < loud.err.size() - written.size(); at = end + 2) {
        end = loud.err.find("%\r", at);
        ASSERT_NE(end, std::string::npos) << loud.err;
        std::string digits = loud.err.substr(at, end - at);
        ASSERT_FALSE(digits.empty());
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
        EXPECT_GT(std::stoi(digits), last);
        last = std::stoi(digits);
    }
    EXPECT_GE(last, 0) << "at least one percentage";

    ToolRun quiet = TrackMerge({"-qx"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(quiet.result, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

// Controller and note numbers arrive as read, up to 255; only 0 to 127 have a record, and a larger
// one is written but overwrites no other setting (here track 1's program, which it never set).
TEST(TrackMergeTest, ExactKeepsNoRecordForNumbersAbove127)
{
    TempDir dir;
    SmfBuilder()
        .Header(1, 2, 96)
        .Track(Concat(
            {Event(0, {0xB0, 0x80, 0x05}), Event(0, {0xA0, 0x80, 0x06}), Event(96, {0x90, 0x3C, 0x40}), EndOfTrack()}))
        .Track(Concat({Event(0, {0xC0, 0x09}), Event(0, {0xD0, 0x07}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = TrackMerge({"-exact", "-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")),
              MergedFile(Concat({Event(0, {0xB0, 0x80, 0x05}), Event(0, {0xA0, 0x80, 0x06}), Event(0, {0xC0, 0x09}),
                                 Event(0, {0xD0, 0x07}), Event(96, {0x90, 0x3C, 0x40}), EndOfTrack()})));
}

// The refresh re-sends controllers by ascending number, then polyphonic pressures, then channel
// pressure, pitch bend and program, whatever order the track set them in.
TEST(TrackMergeTest, ExactResendsInTheOrderOfTheRecords)
{
    TempDir dir;
    const Bytes trackOneSettings =
        Concat({Event(0, {0xB0, 0x0A, 0x01}), Event(0, {0xB0, 0x07, 0x02}), Event(0, {0xA0, 0x3C, 0x05}),
                Event(0, {0xD0, 0x06}), Event(0, {0xE0, 0x00, 0x40}), Event(0, {0xC0, 0x03})});
    const Bytes trackTwoSettings =
        Concat({Event(10, {0xB0, 0x07, 0x09}), Event(0, {0xB0, 0x0A, 0x08}), Event(0, {0xA0, 0x3C, 0x07}),
                Event(0, {0xD0, 0x08}), Event(0, {0xE0, 0x00, 0x20}), Event(0, {0xC0, 0x04})});
    SmfBuilder()
        .Header(1, 2, 96)
        .Track(Concat({trackOneSettings, Event(96, {0x90, 0x3C, 0x40}), EndOfTrack()}))
        .Track(Concat({trackTwoSettings, EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = TrackMerge({"-exact", "-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")),
              MergedFile(Concat({trackOneSettings, trackTwoSettings, Event(86, {0xB0, 0x07, 0x02}),
                                 Event(0, {0xB0, 0x0A, 0x01}), Event(0, {0xA0, 0x3C, 0x05}), Event(0, {0xD0, 0x06}),
                                 Event(0, {0xE0, 0x00, 0x40}), Event(0, {0xC0, 0x03}), Event(0, {0x90, 0x3C, 0x40}),
                                 EndOfTrack()})));
}

// A refresh that found nothing to re-send is skipped at the track's next note only while nothing
// changed in between: a change by another track on the channel, or one by the track itself on
// another channel, is re-sent even after the track has set something else on the note's channel.
TEST(TrackMergeTest, ExactResendsWhatChangedSinceTheLastNote)
{
    const MergeCase cases[] = {
        {"another_track_changed_the_channel",
         SmfBuilder()
             .Header(1, 2, 96)
             .Track(Concat({Event(0, {0xB0, 0x07, 0x64}), Event(10, {0x90, 0x3C, 0x40}), Event(20, {0xB0, 0x0A, 0x05}),
                            Event(10, {0x90, 0x3E, 0x40}), EndOfTrack()}))
             .Track(Concat({Event(20, {0xB0, 0x07, 0x32}), EndOfTrack()}))
             .Build(),
         MergedFile(Concat({Event(0, {0xB0, 0x07, 0x64}), Event(10, {0x90, 0x3C, 0x40}), Event(10, {0xB0, 0x07, 0x32}),
                            Event(10, {0xB0, 0x0A, 0x05}), Event(10, {0xB0, 0x07, 0x64}), Event(0, {0x90, 0x3E, 0x40}),
                            EndOfTrack()}))},
        {"the_track_changed_another_channel",
         SmfBuilder()
             .Header(1, 1, 96)
             .Track(Concat({Event(0, {0xB0, 0x07, 0x64}), Event(10, {0x90, 0x3C, 0x40}), Event(10, {0xB1, 0x07, 0x32}),
                            Event(0, {0xB0, 0x0A, 0x05}), Event(10, {0x90, 0x3E, 0x40}), EndOfTrack()}))
             .Build(),
         MergedFile(Concat({Event(0, {0xB0, 0x07, 0x64}), Event(10, {0x90, 0x3C, 0x40}), Event(10, {0xB1, 0x07, 0x32}),
                            Event(0, {0xB0, 0x0A, 0x05}), Event(10, {0xB0, 0x07, 0x32}), Event(0, {0x90, 0x3E, 0x40}),
                            EndOfTrack()}))},
    };
    for (const MergeCase& merge : cases) {
        SCOPED_TRACE(merge.label);
        TempDir dir;
        SmfBuilder::WriteFileBytes(dir.File("in.mid"), merge.source);

        ToolRun run = TrackMerge({"-exact", "-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")), merge.expected);
    }
}
