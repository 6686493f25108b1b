// trakmerg merges many turns at once from the tracks' runs decoded ahead: whatever the number of
// tracks, the spread of the deltas, ties at equal times and events that end the runs, the output
// holds every source event at its time, the tracks' events at equal times in track order and each
// track's in its own order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/converters/EventBytes.h"
#include "tests/converters/TrackMergeRun.h"
#include "tests/engine/RecordingReader.h"
#include "tests/support/Dice.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

struct BatchCase {
    const char* label;
    int tracks;
    int events;      // per track, at most
    int deltaSides;  // a non-zero delta is below this
    int metaEvery;   // one event in this many is a text event, which ends a run; 0 for none
};

void PrintTo(const BatchCase& param, std::ostream* out)
{
    *out << param.label;
}

// A track on a channel of its own choice: one delta in three zero; now and then a pause far
// longer than the rest, which at the file's division is no pause that ends a track when read back.
Bytes RandomTrack(Dice& dice, const BatchCase& param)
{
    const int channel = dice.Roll(16);
    const unsigned char kinds[] = {0x80, 0x90, 0x90, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
    const int count = param.events / 2 + dice.Roll(param.events / 2 + 1);
    Bytes track;
    for (int i = 0; i < count; ++i) {
        uint32_t delta = dice.Roll(3) == 0 ? 0 : 1 + static_cast<uint32_t>(dice.Roll(param.deltaSides));
        if (dice.Roll(200) == 0)
            delta = static_cast<uint32_t>(dice.Roll(1 << 22)) * 2;
        Bytes event = VarLen(delta);
        if (param.metaEvery > 0 && dice.Roll(param.metaEvery) == 0) {
            event.insert(event.end(), {0xFF, 0x01, 0x01, static_cast<unsigned char>('a' + dice.Roll(26))});
        } else {
            int status = kinds[dice.Roll(9)] | channel;
            event.push_back(static_cast<unsigned char>(status));
            event.push_back(static_cast<unsigned char>(dice.Roll(128)));
            if ((status & 0xE0) != 0xC0)
                event.push_back(static_cast<unsigned char>(dice.Roll(128)));
        }
        track.insert(track.end(), event.begin(), event.end());
    }
    return Concat({track, EndOfTrack(static_cast<uint32_t>(dice.Roll(2) * dice.Roll(param.deltaSides)))});
}

struct TimedEvent {
    unsigned long long time;
    int track;
    int order;  // in its track
    std::string text;
};

// The events of every track of path, with the times within their track; no ends of tracks.
std::vector<TimedEvent> TrackEvents(const std::string& path)
{
    static const std::set<std::string> kNotEvents = {"Delta",      "Progress",  "TrackEnd",
                                                     "EndOfTrack", "HugeDelta", "FileEnd"};
    RecordingReader reader(path.c_str());
    EXPECT_TRUE(reader.ReadFile());
    std::vector<TimedEvent> events;
    int track = -1;
    unsigned long long trackStart = 0;
    int order = 0;
    for (const RecordingReader::Line& line : reader.lines) {
        const std::string word = line.text.substr(0, line.text.find(' '));
        if (word == "TrackStart") {
            ++track;
            trackStart = line.time;
            order = 0;
        } else if (track >= 0 && kNotEvents.count(word) == 0) {
            events.push_back({line.time - trackStart, track, order++, line.text});
        }
    }
    return events;
}

std::vector<std::string> Timeline(const std::vector<TimedEvent>& events)
{
    std::vector<std::string> timeline;
    for (const TimedEvent& event : events)
        timeline.push_back(std::to_string(event.time) + " " + event.text);
    return timeline;
}

}  // namespace

class TrackMergeBatchTest : public testing::TestWithParam<BatchCase> {};

TEST_P(TrackMergeBatchTest, KeepsEveryEventAtItsTimeInTrackOrder)
{
    const BatchCase& param = GetParam();
    Dice dice(static_cast<uint32_t>(param.tracks * 7919 + param.deltaSides));
    for (int file = 0; file < 3; ++file) {
        SCOPED_TRACE("file " + std::to_string(file));
        SmfBuilder source;
        source.Header(1, param.tracks, 960);
        for (int track = 0; track < param.tracks; ++track)
            source.Track(RandomTrack(dice, param));
        TempDir dir;
        source.WriteTo(dir.File("in.mid"));

        ToolRun run = TrackMerge({"-quiet"}, dir.File("in.mid"), dir.File("out.mid"));
        ASSERT_EQ(run.result, 0) << run.out << run.err;

        std::vector<TimedEvent> expected = TrackEvents(dir.File("in.mid"));
        std::stable_sort(expected.begin(), expected.end(), [](const TimedEvent& a, const TimedEvent& b) {
            return std::tie(a.time, a.track, a.order) < std::tie(b.time, b.track, b.order);
        });
        EXPECT_EQ(Timeline(TrackEvents(dir.File("out.mid"))), Timeline(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Spreads, TrackMergeBatchTest,
                         testing::Values(BatchCase{"ties_at_nearly_every_tick", 17, 600, 2, 0},
                                         BatchCase{"deltas_as_in_a_played_file", 17, 800, 96, 0},
                                         BatchCase{"spans_longer_than_a_tick_each", 4, 600, 30000, 0},
                                         BatchCase{"many_tracks_of_few_events", 255, 40, 96, 0},
                                         BatchCase{"runs_cut_short_by_text_events", 64, 300, 96, 3},
                                         BatchCase{"two_tracks_with_text_now_and_then", 2, 2000, 12, 40}));
