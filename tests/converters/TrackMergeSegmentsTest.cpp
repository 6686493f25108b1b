// A long merge goes in segments side by side, each starting where the merge of every earlier event
// leaves the tracks and the output. Whatever the tracks hold, it gives exactly what the merge in one
// piece gives: the output bytes, the result, the percentages and every message; and on files it can
// take in segments it does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "converters/trakmerg/MergeSegments.h"
#include "tests/converters/EventBytes.h"
#include "tests/converters/TrackMergeRun.h"
#include "tests/support/Dice.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

using trackmerg::MergeSegments;

struct SegmentCase {
    const char* label;
    int tracks;
    int events;      // per track
    int deltaSides;  // a delta is below this
    int otherEvery;  // one event in this many is a text event or a system exclusive message; 0: none
    bool damaged;    // one track holds a data byte with no status before it
    bool taken;      // segments are taken in
};

void PrintTo(const SegmentCase& param, std::ostream* out)
{
    *out << param.label;
}

// Notes under running status (a silent one now and then), controllers, pitch bends and program
// changes on the track's own channel; zero deltas for ties across tracks.
Bytes RandomTrack(Dice& dice, const SegmentCase& param, bool damaged)
{
    const int channel = dice.Roll(16);
    const unsigned char kinds[] = {0x80, 0x90, 0x90, 0x90, 0x90, 0xB0, 0xB0, 0xC0, 0xE0};
    Bytes track;
    int running = -1;
    for (int i = 0; i < param.events; ++i) {
        const uint32_t delta = dice.Roll(3) == 0 ? 0 : static_cast<uint32_t>(dice.Roll(param.deltaSides));
        Bytes event = VarLen(delta);
        if (param.otherEvery > 0 && dice.Roll(param.otherEvery) == 0) {
            if (dice.Roll(2) == 0)
                event.insert(event.end(), {0xFF, 0x01, 0x02, 'o', 'k'});
            else
                event.insert(event.end(), {0xF0, 0x03, 0x43, 0x10, 0xF7});
        } else if (damaged && i == param.events / 2) {
            event.insert(event.end(), {0x40, 0x40});
            running = 0x100;  // the status byte must come again after the damage
            damaged = false;
        } else {
            const int status = kinds[dice.Roll(9)] | channel;
            if (status != running || dice.Roll(4) == 0)
                event.push_back(static_cast<unsigned char>(status));
            running = status;
            event.push_back(static_cast<unsigned char>(dice.Roll(128)));
            if ((status & 0xE0) != 0xC0)
                event.push_back(static_cast<unsigned char>(dice.Roll(5) == 0 ? 0 : dice.Roll(128)));
        }
        track.insert(track.end(), event.begin(), event.end());
    }
    return Concat({track, EndOfTrack(static_cast<uint32_t>(dice.Roll(2) * dice.Roll(param.deltaSides)))});
}

struct Merged {
    ToolRun run;
    Bytes output;
    int segments = 0;
};

Merged MergeWith(int64_t bytesPerSegment, const TempDir& dir)
{
    const int64_t before = MergeSegments::bytesPerSegment;
    MergeSegments::bytesPerSegment = bytesPerSegment;
    MergeSegments::waitForSegments = true;
    Merged merged;
    merged.run = TrackMerge({}, dir.File("in.mid"), dir.File("out.mid"));
    merged.segments = MergeSegments::SegmentsTakenIn();
    MergeSegments::bytesPerSegment = before;
    MergeSegments::waitForSegments = false;
    merged.output = SmfBuilder::ReadFileBytes(dir.File("out.mid"));
    std::remove(dir.File("out.mid").c_str());
    return merged;
}

}  // namespace

class TrackMergeSegmentsTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(TrackMergeSegmentsTest, GiveWhatTheMergeInOnePieceGives)
{
    const SegmentCase& param = GetParam();
    Dice dice(static_cast<uint32_t>(param.tracks * 131 + param.events));
    for (int file = 0; file < 3; ++file) {
        SCOPED_TRACE("file " + std::to_string(file));
        SmfBuilder source;
        source.Header(1, param.tracks, 480);
        for (int track = 0; track < param.tracks; ++track)
            source.Track(RandomTrack(dice, param, param.damaged && track == param.tracks / 2));
        TempDir dir;
        source.WriteTo(dir.File("in.mid"));

        const Merged whole = MergeWith(INT64_MAX, dir);
        const Merged inSegments = MergeWith(512, dir);
        EXPECT_EQ(whole.segments, 0);
        EXPECT_EQ(inSegments.run.result, whole.run.result);
        EXPECT_EQ(inSegments.run.out, whole.run.out);
        EXPECT_EQ(inSegments.run.err, whole.run.err);
        EXPECT_EQ(inSegments.output, whole.output);
        if (param.taken && std::thread::hardware_concurrency() >= 2) {
            EXPECT_GT(inSegments.segments, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackMergeSegmentsTest,
                         testing::Values(SegmentCase{"channel_messages_of_seventeen_tracks", 17, 600, 96, 0, false,
                                                     true},
                                         SegmentCase{"ties_at_nearly_every_tick", 8, 800, 2, 0, false, true},
                                         SegmentCase{"text_and_system_exclusive_between", 6, 900, 40, 7, false, true},
                                         SegmentCase{"two_tracks", 2, 3000, 30, 50, false, true},
                                         SegmentCase{"a_damaged_track", 6, 900, 40, 0, true, false}));
