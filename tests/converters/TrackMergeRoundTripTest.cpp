// Round trips through trakmerg on generated files: 0 to 1 to 0 keeps every channel's events and
// times; 1 to 0 to 2 and then 2 to 0 keep every event; a format 2 file's songs keep theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "tests/converters/EventBytes.h"
#include "tests/converters/TimelineReader.h"
#include "tests/converters/TrackMergeRun.h"
#include "tests/support/Dice.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

constexpr int kDivision = 96;

// A mix of every kind of event on the given channels, many of them at equal times, channel messages
// now and then under running status; the end-of-track endDelta ticks after the last event.
Bytes MixedTrack(uint32_t seed, const std::vector<int>& channels, int count, uint32_t endDelta)
{
    Dice dice(seed);
    Bytes track;
    int runningStatus = -1;
    auto channelEvent = [&](uint32_t delta, int status, Bytes data) {
        Bytes event = VarLen(delta);
        if (status != runningStatus || dice.Roll(2) == 0)
            event.push_back(static_cast<unsigned char>(status));
        event.insert(event.end(), data.begin(), data.end());
        track.insert(track.end(), event.begin(), event.end());
        runningStatus = status;
    };
    for (int i = 0; i < count; ++i) {
        uint32_t delta = dice.Roll(3) == 0 ? 0 : static_cast<uint32_t>(dice.Roll(30));
        int channel = channels[static_cast<size_t>(dice.Roll(static_cast<int>(channels.size())))];
        auto byte = [&](int sides) { return static_cast<unsigned char>(dice.Roll(sides)); };
        switch (dice.Roll(12)) {
        case 0:
        case 1:
        case 2:
            channelEvent(delta, 0x90 | channel, {byte(128), static_cast<unsigned char>(1 + dice.Roll(127))});
            break;
        case 3:
            channelEvent(delta, 0x80 | channel, {byte(128), byte(128)});
            break;
        case 4:
            channelEvent(delta, 0x90 | channel, {byte(128), 0});
            break;
        case 5:
            channelEvent(delta, 0xB0 | channel, {byte(120), byte(128)});
            break;
        case 6:
            channelEvent(delta, 0xC0 | channel, {byte(128)});
            break;
        case 7:
            channelEvent(delta, 0xE0 | channel, {byte(128), byte(128)});
            break;
        case 8:
            channelEvent(delta, 0xD0 | channel, {byte(128)});
            break;
        case 9:
            channelEvent(delta, 0xA0 | channel, {byte(128), byte(128)});
            break;
        case 10:
            track = Concat({track, Event(delta, {0xFF, 0x01, 0x03, 'a', 'b', byte(128)})});
            break;
        default:
            track = Concat({track, Event(delta, {0xF0, 0x04, 0x43, 0x12, byte(128), 0xF7})});
            break;
        }
    }
    return Concat({track, EndOfTrack(endDelta)});
}

// What a merge of these tracks writes: all their events ordered by time, the lower track first on
// equal times, each track in its own order; the end at the latest end.
TrackTimeline Merged(const std::vector<TrackTimeline>& tracks)
{
    TrackTimeline merged;
    for (const TrackTimeline& track : tracks) {
        merged.events.insert(merged.events.end(), track.events.begin(), track.events.end());
        merged.end = std::max(merged.end, track.end);
    }
    std::stable_sort(merged.events.begin(), merged.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.time < b.time; });
    return merged;
}

void ExpectSameTrack(const TrackTimeline& actual, const TrackTimeline& expected)
{
    EXPECT_EQ(actual.events, expected.events);
    EXPECT_EQ(actual.end, expected.end);
}

}  // namespace

// chansplt puts non-channel events in its first track and each channel in a track of its own, in
// ascending order; merging them back orders every tick that way and keeps everything else.
TEST(TrackMergeRoundTripTest, FormatZeroToOneToZeroKeepsEveryChannelsEventsAndTimes)
{
    TempDir dir;
    SmfBuilder().Header(0, 1, kDivision).Track(MixedTrack(7, {0, 3, 9, 15}, 600, 50)).WriteTo(dir.File("in.mid"));
    std::vector<TrackTimeline> source = ReadTimelines(dir.File("in.mid"));
    ASSERT_EQ(source.size(), 1u);

    ASSERT_EQ(RunTool(chansplt_main, {"chansplt", dir.File("in.mid"), dir.File("split.mid")}).result, 0);
    ASSERT_EQ(TrackMerge({"-quiet"}, dir.File("split.mid"), dir.File("merged.mid")).result, 0);

    TrackTimeline expected = source[0];
    auto placeInSplit = [](const TimedEvent& event) {
        return event.IsChannelEvent() ? 1 + (event.bytes[0] & 0x0F) : 0;
    };
    std::stable_sort(expected.events.begin(), expected.events.end(), [&](const TimedEvent& a, const TimedEvent& b) {
        return a.time != b.time ? a.time < b.time : placeInSplit(a) < placeInSplit(b);
    });
    std::vector<TrackTimeline> merged = ReadTimelines(dir.File("merged.mid"));
    ASSERT_EQ(merged.size(), 1u);
    ExpectSameTrack(merged[0], expected);
}

// songpack keeps the merged track as the one song; songsplt gives it back with its fixed tempo first.
TEST(TrackMergeRoundTripTest, FormatOneToZeroToTwoToZeroKeepsEveryEvent)
{
    TempDir dir;
    SmfBuilder()
        .Header(1, -1, kDivision)
        .Track(Concat({Event(0, kTempoEvent), Event(500, {0xFF, 0x51, 0x03, 0x06, 0x00, 0x00}), EndOfTrack(10)}))
        .Track(MixedTrack(11, {0}, 300, 0))
        .Track(MixedTrack(12, {0, 1}, 200, 400))  // shares channel 1 with the track before
        .Track(MixedTrack(13, {9}, 250, 5))
        .WriteTo(dir.File("in.mid"));
    std::vector<TrackTimeline> source = ReadTimelines(dir.File("in.mid"));
    ASSERT_EQ(source.size(), 4u);
    TrackTimeline expected = Merged(source);

    ASSERT_EQ(TrackMerge({"-quiet"}, dir.File("in.mid"), dir.File("merged.mid")).result, 0);
    std::vector<TrackTimeline> merged = ReadTimelines(dir.File("merged.mid"));
    ASSERT_EQ(merged.size(), 1u);
    ExpectSameTrack(merged[0], expected);

    ASSERT_EQ(RunTool(songpack_main, {"songpack", dir.File("merged.mid"), dir.File("packed.mid")}).result, 0);
    std::vector<TrackTimeline> packed = ReadTimelines(dir.File("packed.mid"));
    ASSERT_EQ(packed.size(), 1u);
    ExpectSameTrack(packed[0], expected);

    ASSERT_EQ(RunTool(songsplt_main, {"songsplt", "-q", "-prefix", dir.File("song"), dir.File("packed.mid")}).result,
              0);
    expected.events.insert(expected.events.begin(), TimedEvent{0, kTempoEvent});
    std::vector<TrackTimeline> song = ReadTimelines(dir.File("song1.mid"));
    ASSERT_EQ(song.size(), 1u);
    ExpectSameTrack(song[0], expected);
}

TEST(TrackMergeRoundTripTest, FormatTwoToZeroKeepsEverySongsEvents)
{
    TempDir dir;
    SmfBuilder()
        .Header(2, -1, kDivision)
        .Track(MixedTrack(21, {0, 1}, 200, 30))
        .Track(MixedTrack(22, {5}, 150, 0))
        .Track(MixedTrack(23, {9, 10}, 250, 7))
        .WriteTo(dir.File("in.mid"));
    std::vector<TrackTimeline> source = ReadTimelines(dir.File("in.mid"));
    ASSERT_EQ(source.size(), 3u);

    ASSERT_EQ(RunTool(songsplt_main, {"songsplt", "-q", "-prefix", dir.File("song"), dir.File("in.mid")}).result, 0);
    for (size_t n = 0; n < source.size(); ++n) {
        SCOPED_TRACE("song " + std::to_string(n + 1));
        TrackTimeline expected = source[n];
        expected.events.insert(expected.events.begin(), TimedEvent{0, kTempoEvent});
        std::vector<TrackTimeline> song = ReadTimelines(dir.File("song" + std::to_string(n + 1) + ".mid"));
        ASSERT_EQ(song.size(), 1u);
        ExpectSameTrack(song[0], expected);
    }
}
