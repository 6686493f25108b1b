// chansplt: a tempo track plus one track per used channel, byte for byte; the progress lines;
// errors, unwritable and full destinations give 1. Refused sources: RefusedSourceTest.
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

// Feeds small MIDI files through chansplt_main and checks the result code, the messages and the
// written tracks. Each test builds in.mid in its own temporary folder and calls ChanSplit; the
// successful runs then read the destination back, either whole for a byte comparison or cut into
// chunks by ReadChunks. Expected deltas are worked out per output track: the ticks of events that
// went to another track are added to the next event kept, so the tracks of one output all end at
// the same time.
ToolRun ChanSplit(const std::string& source, const std::string& destination)
{
    return RunTool(chansplt_main, {"chansplt", source, destination});
}

}  // namespace

// Channel 1 shows the summed deltas: its note-on is at 0 and its note-off at 96 + 96 = 192,
// because the channel 10 note-on between them moves to another track. The channel 10 note-off has
// velocity 0x40, which a note-on of velocity 0 could not carry, so it keeps its own status byte
// 0x89.
TEST(ChanSplitTest, WorkedExampleByteForByte)
{
    TempDir dir;
    SmfBuilder()
        .Header(0, 1, 96)
        .Track(Concat({Event(0, kTempoEvent), Event(0, {0xC0, 0x05}), Event(0, {0x90, 0x3C, 0x64}),
                       Event(96, {0x99, 0x40, 0x64}), Event(96, {0x80, 0x3C, 0x00}), Event(0, {0x89, 0x40, 0x40}),
                       EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = ChanSplit(dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, "");
    // Progress goes to standard error, and channels are counted from 1: status 0x99 has channel
    // nibble 9 and is reported as channel 10.
    EXPECT_EQ(run.err, "write tempo track\nwrite track (channel 1)\nwrite track (channel 10)\noutput written to " +
                           dir.File("out.mid") + "\n");

    Bytes expected = SmfBuilder()
                         .Header(1, 3, 96)
                         .Track(Concat({Event(0, kTempoEvent), EndOfTrack(192)}))
                         // The note-off of velocity 0 follows a note-on: note-on 0 under running status.
                         .Track(Concat({Event(0, {0xC0, 0x05}), Event(0, {0x90, 0x3C, 0x64}), Event(192, {0x3C, 0x00}),
                                        EndOfTrack()}))
                         .Track(Concat({Event(96, {0x99, 0x40, 0x64}), Event(96, {0x89, 0x40, 0x40}), EndOfTrack()}))
                         .Build();
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out.mid")), expected);
}

TEST(ChanSplitTest, EveryTrackKeepsTheSourceTimingAndEndsWithIt)
{
    TempDir dir;
    // A long pause first; a channel with only a controller and one with only a program change; a
    // system exclusive and a system message; the last event at 1000 and the end at 1200.
    SmfBuilder()
        .Header(0, 1, 480)
        .Track(
            Concat({Event(5000, {0xB2, 0x07, 0x64}), Event(0, {0xF0, 0x03, 0x43, 0x12, 0xF7}), Event(10, {0xC5, 0x01}),
                    Event(0, {0xF8}), Event(990, {0xFF, 0x01, 0x01, 'x'}), EndOfTrack(200)}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = ChanSplit(dir.File("in.mid"), dir.File("out.mid"));
    // The checks below need a written file, so a failed run stops here and shows its messages.
    ASSERT_EQ(run.result, 0) << run.err;
    SmfChunks out = ReadChunks(dir.File("out.mid"));
    ASSERT_TRUE(out.wellFormed);
    EXPECT_EQ(out.format, 1);
    EXPECT_EQ(out.division, 480);
    // Fatal, because the lines below index the tracks: the tempo track first, then channels 3 and
    // 6 in rising order.
    ASSERT_EQ(out.tracks.size(), 3u);
    // In absolute ticks the source ends at 5000 + 10 + 990 + 200 = 6200. The other tracks reach
    // the same end: 5000 + 1200 and 5010 + 1190.
    EXPECT_EQ(out.tracks[0], Concat({Event(5000, {0xF0, 0x03, 0x43, 0x12, 0xF7}), Event(10, {0xF8}),
                                     Event(990, {0xFF, 0x01, 0x01, 'x'}), EndOfTrack(200)}));
    EXPECT_EQ(out.tracks[1], Concat({Event(5000, {0xB2, 0x07, 0x64}), EndOfTrack(1200)}));
    EXPECT_EQ(out.tracks[2], Concat({Event(5010, {0xC5, 0x01}), EndOfTrack(1190)}));
}

// The end of track still comes 50 ticks after the tempo event, but no channel track is written or
// reported.
TEST(ChanSplitTest, WithoutChannelMessagesOnlyTheTempoTrack)
{
    TempDir dir;
    SmfBuilder().Header(0, 1, 96).Track(Concat({Event(0, kTempoEvent), EndOfTrack(50)})).WriteTo(dir.File("in.mid"));
    ToolRun run = ChanSplit(dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, "write tempo track\noutput written to " + dir.File("out.mid") + "\n");
    SmfChunks out = ReadChunks(dir.File("out.mid"));
    EXPECT_TRUE(out.wellFormed);
    EXPECT_EQ(out.trackCount, 1);
}

// A header that says format 0 over two tracks: the second one's events stay inside the output
// tracks, after the first one's, with the times they have in that order.
TEST(ChanSplitTest, AFormatZeroFileWithTwoTracksKeepsEveryEventInsideATrack)
{
    TempDir dir;
    SmfBuilder()
        .Header(0, 2, 96)
        .Track(Concat({Event(0, {0x90, 0x3C, 0x64}), Event(10, {0x80, 0x3C, 0x40}), EndOfTrack(5)}))
        .Track(Concat({Event(0, kTempoEvent), Event(20, {0x91, 0x3E, 0x64}), EndOfTrack(0)}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = ChanSplit(dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 0);
    SmfChunks out = ReadChunks(dir.File("out.mid"));
    ASSERT_TRUE(out.wellFormed);
    ASSERT_EQ(out.tracks.size(), 3u);
    // The first source track ends at 10 + 5 = 15, so the second one starts there: its tempo event
    // falls at 15 and its note at 15 + 20 = 35. All three output tracks end at 35, which gives the
    // first channel's track a closing delta of 25 after its note-off at 10.
    EXPECT_EQ(out.tracks[0], Concat({Event(15, kTempoEvent), EndOfTrack(20)}));
    EXPECT_EQ(out.tracks[1], Concat({Event(0, {0x90, 0x3C, 0x64}), Event(10, {0x80, 0x3C, 0x40}), EndOfTrack(25)}));
    EXPECT_EQ(out.tracks[2], Concat({Event(35, {0x91, 0x3E, 0x64}), EndOfTrack()}));
}

// The tempo event before the bad byte is a meta event, so there is no running status that 0x3C
// could continue.
TEST(ChanSplitTest, AReadErrorStopsTheConversionWithNoOutput)
{
    TempDir dir;
    // The second event is a data byte without a status.
    SmfBuilder()
        .Header(0, 1, 96)
        .Track(Concat({Event(0, kTempoEvent), Event(0, {0x3C, 0x40}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    ToolRun run = ChanSplit(dir.File("in.mid"), dir.File("out.mid"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "// error: illegal midi command 3C\n");
    // The tempo track was begun before the error, but neither a channel line nor "output written"
    // follows.
    EXPECT_EQ(run.err, "write tempo track\n");
    // The folder listing would also show a leftover temporary file, not just a partial out.mid.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});
}

TEST(ChanSplitTest, ADestinationThatCannotBeWrittenGivesOne)
{
    TempDir dir;
    SmfBuilder()
        .Header(0, 1, 96)
        .Track(Concat({Event(0, {0x90, 0x3C, 0x64}), EndOfTrack()}))
        .WriteTo(dir.File("in.mid"));

    // The folder "missing" is never made, so creation fails before any progress line is printed.
    std::string nowhere = dir.File("missing/out.mid");
    ToolRun uncreatable = ChanSplit(dir.File("in.mid"), nowhere);
    EXPECT_EQ(uncreatable.result, 1);
    EXPECT_EQ(uncreatable.err, "cannot create " + nowhere + "\n");

    // /dev/full can be opened but fails writes with "no space left", so the progress lines appear
    // first and the error comes after them.
    ToolRun full = ChanSplit(dir.File("in.mid"), "/dev/full");
    EXPECT_EQ(full.result, 1);
    EXPECT_EQ(full.err, "write tempo track\nwrite track (channel 1)\n"
                        "error: write error on /dev/full: No space left on device\n");
}
