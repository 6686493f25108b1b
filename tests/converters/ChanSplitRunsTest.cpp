// chansplt's reader: its quick runs, which write the common channel messages straight into their
// channels' tracks, must give the file and the messages that its callbacks give event by event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MidiWriter.h"
#include "tests/converters/ChanSplitRun.h"
#include "tests/engine/WriterTestBytes.h"  // Hex, kFirstTrackEvents
#include "tests/support/MixedTrack.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

struct Split {
    Bytes bytes;
    std::string messages;
};

// source split as chansplt splits it, with what it reports.
Split SplitOf(const Bytes& source, bool quickRuns)
{
    TempDir dir;
    std::string in = dir.File("in.mid");
    std::string out = dir.File("out.mid");
    SmfBuilder::WriteFileBytes(in, source);
    Split split;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SplitWithReader(in, out, quickRuns);
    split.messages = testing::internal::GetCapturedStdout();
    split.messages += testing::internal::GetCapturedStderr();
    split.bytes = SmfBuilder::ReadFileBytes(out);
    return split;
}

void ExpectSameSplits(const Bytes& source, const std::string& what)
{
    Split byEvents = SplitOf(source, false);
    Split quick = SplitOf(source, true);
    EXPECT_EQ(Hex(quick.bytes), Hex(byEvents.bytes)) << what;
    EXPECT_EQ(quick.messages, byEvents.messages) << what;
}

// Long tracks whose channels come in at random times: runs cross window and percentage boundaries
// and meet channels without a track yet; with running status off too.
TEST(ChanSplitRuns, MixedFilesSplitAsByTheCallbacks)
{
    for (bool runningStatus : {true, false}) {
        MidiWriter::UseRunningStatus = runningStatus;
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Dice dice(seed);
            std::string what = "seed " + std::to_string(seed) + ", running status " + std::to_string(runningStatus);
            ExpectSameSplits(SmfBuilder().Header(0, 1, 480).Track(MixedTrack(dice, 6000)).Build(), what);
            // A format 0 header over two tracks: the output tracks span both.
            ExpectSameSplits(
                SmfBuilder().Header(0, 2, 480).Track(MixedTrack(dice, 3000)).Track(MixedTrack(dice, 3000)).Build(),
                what + ", two tracks");
        }
    }
    MidiWriter::UseRunningStatus = true;
}

// The tempo track gets no event for so long that its pending ticks pass the longest delta in the
// middle of a run of notes: the pause filler must come where the callbacks put it.
TEST(ChanSplitRuns, TheTempoTracksPauseFillerLandsAsByTheCallbacks)
{
    Bytes track;
    for (int i = 0; i < 16; ++i)
        track = Concat({track, VarLen(0xFFFFF0), {0x90, 0x3C, 0x40}});
    for (int i = 0; i < 20000; ++i)
        track.insert(track.end(), {0x01, 0x3C, static_cast<unsigned char>(i % 2 * 0x40)});
    Bytes source = SmfBuilder().Header(0, 1, 960).Track(Concat({track, EndOfTrack()})).Build();
    ExpectSameSplits(source, "pause filler");

    // At 960 ticks a quarter none of these deltas is a huge pause. The filler, a text event of no
    // text, is the tempo track's first event.
    const Bytes filler = Concat({VarLen(MidiWriter::kMaxVarLen), {0xFF, 0x01, 0x00}});
    Bytes split = SplitOf(source, true).bytes;
    ASSERT_GT(split.size(), kFirstTrackEvents + filler.size());
    EXPECT_EQ(Hex(Bytes(split.begin() + kFirstTrackEvents, split.begin() + kFirstTrackEvents + filler.size())),
              Hex(filler));
}

}  // namespace
