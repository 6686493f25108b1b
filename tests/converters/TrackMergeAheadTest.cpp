// trakmerg's events decoded ahead: a track taken turn by turn from DecodeAhead, and the general way
// wherever that stops, gives what the general way alone gives (one ReadEvent per turn, then the delta
// and the look for an end of track): the same output bytes, times, byte counts, ends and messages,
// with and without -exact. The runs stop where the general way must take over.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "converters/trakmerg/AheadEvents.h"
#include "converters/trakmerg/TrackMergeReader.h"
#include "converters/trakmerg/TrackMergeState.h"
#include "engine/MidiWriter.h"
#include "tests/converters/EventBytes.h"
#include "tests/support/Dice.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kTrackStart = 14 + 8;  // the header chunk, then "MTrk" and the track's length
constexpr int kTurnLimit = 100000;

// What one turn of the merge leaves: the track's next time, the bytes counted towards the
// percentage, and whether the track is finished.
struct Turn {
    int64_t nextTime;
    int moved;
    bool finished;
    bool operator==(const Turn& other) const
    {
        return nextTime == other.nextTime && moved == other.moved && finished == other.finished;
    }
};

struct Walk {
    std::vector<Turn> turns;
    std::vector<int> runs;  // the events of each DecodeAhead
    Bytes output;
    std::string messages;  // standard output: the reader's errors
    std::string warnings;  // standard error
    bool failed = false;
};

// The general way of a turn: one event read and written by the reader's callbacks.
bool GeneralTurn(TrackMergeReader& reader, int end, int64_t& time, Turn& turn)
{
    const int start = reader.position;
    if (reader.ReadEvent(end) <= 0)
        return false;
    if (reader.position >= end) {
        turn = {time, 0, true};
        return true;
    }
    unsigned delta = reader.ReadVarLen();
    time += delta;
    const int next = reader.position;
    bool endOfTrack = false;
    if (next + 3 <= end) {
        const unsigned char* bytes = reader.Get(3);
        if (!bytes)
            return false;
        reader.Seek(next);
        endOfTrack = std::memcmp(bytes, TrackMergeReader::kEndOfTrack, 3) == 0 && delta == 0;
    }
    turn = {time, next - start, endOfTrack};
    return true;
}

// Track 1 of source, whose data ends at end, merged alone into output turn by turn.
Walk WalkTrack(const std::string& source, int end, const std::string& output, bool exact, bool ahead)
{
    Walk walk;
    mergeState.Reset();
    mergeState.exact = exact;
    mergeState.writer = std::make_unique<MidiWriter>(output.c_str());
    MidiWriter& writer = *mergeState.writer;
    writer.WriteHeader(0, 1, 96);
    writer.BeginTrack();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        TrackMergeReader reader(source.c_str(), nullptr, 1);
        reader.Seek(kTrackStart);
        int64_t time = reader.ReadVarLen();
        int64_t lastTime = 0;
        AheadEvents events;
        for (int i = 0; i < kTurnLimit; ++i) {
            writer.AddDelta(static_cast<uint32_t>(time - lastTime));
            lastTime = time;
            if (ahead && events.Empty())
                walk.runs.push_back(reader.DecodeAhead(end, time, events));
            Turn turn{};
            if (ahead && !events.Empty()) {
                const AheadEvent& event = events.Take();
                if (exact)
                    reader.Deliver(event);
                else
                    writer.WriteChannelMessage(event.status, event.data0, event.data1);
                time = event.nextTime;
                turn = {event.nextTime, event.moved, event.endsTrack};
            } else if (!GeneralTurn(reader, end, time, turn)) {
                walk.failed = true;
                break;
            }
            walk.turns.push_back(turn);
            if (turn.finished)
                break;
        }
    }
    writer.EndTrack();
    walk.warnings = testing::internal::GetCapturedStderr();
    walk.messages = testing::internal::GetCapturedStdout();
    mergeState.Reset();
    walk.output = SmfBuilder::ReadFileBytes(output);
    return walk;
}

// Walks track 1 of the file the general way and with events decoded ahead, with and without -exact,
// and expects the same of both; the runs of the walk with events decoded ahead are returned.
std::vector<int> ExpectAheadAsGeneral(const Bytes& file, int64_t trackLength)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in.mid"), file);
    const int end = kTrackStart + static_cast<int>(trackLength);
    std::vector<int> runs;
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "plain");
        Walk general = WalkTrack(dir.File("in.mid"), end, dir.File("general.mid"), exact, false);
        Walk ahead = WalkTrack(dir.File("in.mid"), end, dir.File("ahead.mid"), exact, true);
        EXPECT_EQ(ahead.turns, general.turns);
        EXPECT_EQ(ahead.output, general.output);
        EXPECT_EQ(ahead.messages, general.messages);
        EXPECT_EQ(ahead.warnings, general.warnings);
        EXPECT_EQ(ahead.failed, general.failed);
        runs = ahead.runs;
    }
    return runs;
}

Bytes Repeated(const Bytes& event, int count)
{
    Bytes all;
    for (int i = 0; i < count; ++i)
        all.insert(all.end(), event.begin(), event.end());
    return all;
}

struct AheadCase {
    const char* label;
    Bytes events;
    std::vector<int> runs;  // DecodeAhead's event counts in turn
    int64_t declaredLength = -1;
};

void PrintTo(const AheadCase& param, std::ostream* out)
{
    *out << param.label;
}

// A track of channel messages: mostly notes under running status, controllers, pitch bends and
// pressure; now and then a meta event, a system exclusive message, a damaged data byte, an end of
// track at a zero delta, a long delta; now and then a track cut short by its declared length.
Bytes RandomTrack(Dice& dice, int count)
{
    const int channel = dice.Roll(16);
    const unsigned char kinds[] = {0x80, 0x90, 0x90, 0x90, 0xA0, 0xB0, 0xB0, 0xC0, 0xD0, 0xE0};
    Bytes track;
    for (int i = 0; i < count; ++i) {
        int roll = dice.Roll(100);
        uint32_t delta = dice.Roll(3) == 0 ? 0 : static_cast<uint32_t>(dice.Roll(96));
        if (roll == 0)
            delta = static_cast<uint32_t>(dice.Roll(1 << 22));
        Bytes event = VarLen(delta);
        if (roll == 1) {
            event.insert(event.end(), {0xFF, 0x01, 0x02, 'a', 'b'});
        } else if (roll == 2) {
            event.insert(event.end(), {0xF0, 0x03, 0x43, 0x10, 0xF7});
        } else if (roll == 3) {
            event.insert(event.end(), {0xFF, 0x2F, 0x00});
        } else {
            int status = kinds[dice.Roll(10)] | channel;
            if (dice.Roll(3) != 0 || i == 0)
                event.push_back(static_cast<unsigned char>(status));
            int dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
            for (int b = 0; b < dataBytes; ++b)
                event.push_back(static_cast<unsigned char>(roll == 4 ? 0x80 : dice.Roll(128)));
        }
        track.insert(track.end(), event.begin(), event.end());
    }
    return Concat({track, EndOfTrack(static_cast<uint32_t>(dice.Roll(2) * 10))});
}

}  // namespace

class TrackMergeAheadFormTest : public testing::TestWithParam<AheadCase> {};

TEST_P(TrackMergeAheadFormTest, GivesWhatTheGeneralWayGives)
{
    const AheadCase& param = GetParam();
    // Bytes after the track, so that its last events lie well inside the window.
    Bytes file = SmfBuilder().Header(1, 1, 96).Track(param.events, param.declaredLength).Raw(Bytes(16, 0)).Build();
    int64_t length = param.declaredLength < 0 ? static_cast<int64_t>(param.events.size()) : param.declaredLength;
    EXPECT_EQ(ExpectAheadAsGeneral(file, length), param.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TrackMergeAheadFormTest,
    testing::Values(
        AheadCase{"running_status_notes",
                  Concat({Event(0, {0x90, 60, 64}), Event(10, {62, 64}), Event(0, {0x80, 60, 0}), Event(5, {62, 0}),
                          EndOfTrack(7)}),
                  {4, 0}},
        // A note-on of velocity 0 is a note-off; the writer's silent note-off after a note-on a note-on.
        AheadCase{"every_kind",
                  Concat({Event(0, {0x93, 60, 64}), Event(1, {0x83, 60, 0}), Event(1, {0x93, 61, 0}),
                          Event(1, {0xA3, 61, 9}), Event(1, {0xB3, 7, 100}), Event(0, {0xC3, 5}), Event(1, {0xD3, 40}),
                          Event(1, {0xE3, 0, 64}), Event(1, {0x93, 62, 1}), Event(0, {0x83, 62, 0}), EndOfTrack(3)}),
                  {10, 0}},
        AheadCase{"an_end_of_track_at_a_zero_delta_finishes_with_the_event",
                  Concat({Event(0, {0x90, 60, 64}), Event(4, {0x80, 60, 64}), EndOfTrack(0)}),
                  {2}},
        AheadCase{"a_meta_event_ends_the_run",
                  Concat({Event(0, {0x90, 60, 64}), Event(2, {0x80, 60, 64}), Event(0, {0xFF, 0x01, 0x01, 'x'}),
                          Event(0, {0x90, 61, 64}), EndOfTrack(0)}),
                  {2, 0, 1}},
        AheadCase{"a_system_exclusive_message_ends_the_run",
                  Concat({Event(3, {0xB0, 1, 2}), Event(0, {0xF0, 0x02, 0x7E, 0xF7}), Event(1, {0xB0, 1, 3}),
                          Event(1, {4, 5}), EndOfTrack(1)}),
                  {1, 0, 2, 0}},
        // The reader warns about it and the callbacks take it as read.
        AheadCase{"a_data_byte_with_the_status_bit_ends_the_run",
                  Concat({Event(0, {0x90, 60, 64}), Event(1, {0x90, 61, 0x80}), Event(1, {62, 64}), EndOfTrack(0)}),
                  {1, 0, 1}},
        AheadCase{"running_status_before_any_status", Concat({Event(0, {60, 64}), EndOfTrack(0)}), {0}},
        AheadCase{"long_deltas",
                  Concat({Event(200, {0x90, 60, 64}), Event(20000, {61, 64}), Event(0x300000, {62, 64}),
                          Event(0x0FFFFF, {63, 64}), EndOfTrack(0x7F)}),
                  {4, 0}},
        AheadCase{"the_track_ends_with_an_event_by_its_length",
                  Concat({Event(0, {0x90, 60, 64}), Event(1, {61, 64}), Event(1, {62, 64})}),
                  {2, 0}},
        // The delta after the first event runs past the declared end; the event after it is read all
        // the same and finishes the track.
        AheadCase{"a_delta_past_the_declared_end",
                  Concat({Event(0, {0x90, 60, 64}), Event(200, {0x90, 61, 64}), EndOfTrack(0)}),
                  {1, 0},
                  5},
        AheadCase{"more_events_than_a_run_holds",
                  Concat({Event(0, {0x90, 60, 64}), Repeated(Event(1, {61, 64}), 69), EndOfTrack(0)}),
                  {64, 6}},
        // Where the event, its delta and the look for an end of track pass the window, the window
        // moves on.
        AheadCase{"runs_over_the_window_end",
                  Concat({Event(0, {0x90, 60, 64}), Repeated(Event(1, {61, 64}), 399), EndOfTrack(0)}),
                  {64, 64, 64, 64, 64, 64, 16}},
        // Where it cannot, at the end of a file shorter than its track, the general way reads on
        // and reports.
        AheadCase{"runs_over_the_end_of_the_file",
                  Concat({Event(0, {0x90, 60, 64}), Repeated(Event(1, {61, 64}), 399)}),
                  {64, 64, 64, 64, 64, 64, 18, 0, 0, 0},
                  5000}));

TEST(TrackMergeAheadTest, RandomTracksGiveWhatTheGeneralWayGives)
{
    Dice dice(1225);
    int decodedAhead = 0;
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE("track " + std::to_string(n));
        Bytes track = RandomTrack(dice, 20 + dice.Roll(600));
        int64_t length = static_cast<int64_t>(track.size());
        if (dice.Roll(4) == 0)
            length -= dice.Roll(static_cast<int>(track.size()));
        Bytes file = SmfBuilder().Header(1, 1, 96).Track(track, length).Build();
        for (int run : ExpectAheadAsGeneral(file, length))
            decodedAhead += run;
    }
    EXPECT_GT(decodedAhead, 10000);
}
