// The split's and the merge's checks against results changed in one place: a changed byte, a moved,
// missing or extra event, an unreadable event, at the first, a middle and the last event of the
// changed track, and a source unreadable there. Each gives its exact first difference or failure.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/model/ConversionCheck.h"
#include "app/model/FormatProbe.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"

namespace {

struct Timed {
    uint32_t time;
    Bytes event;
};
using Track = std::vector<Timed>;

// An undefined status byte: the reader cannot read on past it.
const Bytes kUnreadable = {0xF4};

Bytes TrackBytes(const Track& events)
{
    Bytes bytes;
    uint32_t time = 0;
    for (const Timed& e : events) {
        bytes = Concat({bytes, VarLen(e.time - time), e.event});
        time = e.time;
    }
    return Concat({bytes, EndOfTrack()});
}

void WriteFile(int format, const std::vector<Track>& tracks, const std::string& path)
{
    SmfBuilder file;
    file.Header(format, -1, fixtures::kDivision);
    for (const Track& track : tracks)
        file.Track(TrackBytes(track));
    file.WriteTo(path);
}

enum class Change { None, Byte, Moved, Missing, Extra, Unreadable };

// The track with one change at event at: its last byte plus one, its bytes swapped with the next
// event's (the one before for the last), left out, twice, or unreadable. Times stay.
Track Changed(Track track, Change change, size_t at)
{
    switch (change) {
    case Change::None:
        break;
    case Change::Byte:
        ++track[at].event.back();
        break;
    case Change::Moved:
        std::swap(track[at].event, track[at + 1 < track.size() ? at + 1 : at - 1].event);
        break;
    case Change::Missing:
        track.erase(track.begin() + static_cast<std::ptrdiff_t>(at));
        break;
    case Change::Extra:
        track.insert(track.begin() + static_cast<std::ptrdiff_t>(at), track[at]);
        break;
    case Change::Unreadable:
        track[at].event = kUnreadable;
        break;
    }
    return track;
}

struct Case {
    const char* what;
    Change change;
    size_t at;
    bool inSource;  // the change in the source, else in the result
    std::string difference;
};

std::string First(const std::string& source, const std::string& result)
{
    return "first difference: the source has " + source + ", the converted file " + result;
}

const char kSourceUnreadable[] = "the source cannot be read to its end";
const char kResultUnreadable[] = "the converted file cannot be read to its end";

// Three tracks with a text, a one-byte message, equal times across tracks and a track's two events at
// one time; merged (by time, the lower track first) they are:
//   0: FF 01 61, 91 40 40 | 5: C2 05 | 10: 90 3C 40, 81 40 40, 92 43 40, 92 44 40 | 20: 80 3C 40 |
//   30: 91 41 40, 82 43 40
const std::vector<Track> kTracks = {
    {{0, {0xFF, 0x01, 0x01, 'a'}}, {10, {0x90, 0x3C, 0x40}}, {20, {0x80, 0x3C, 0x40}}},
    {{0, {0x91, 0x40, 0x40}}, {10, {0x81, 0x40, 0x40}}, {30, {0x91, 0x41, 0x40}}},
    {{5, {0xC2, 0x05}}, {10, {0x92, 0x43, 0x40}}, {10, {0x92, 0x44, 0x40}}, {30, {0x82, 0x43, 0x40}}},
};

Track Merged()
{
    return {kTracks[0][0], kTracks[1][0], kTracks[2][0], kTracks[0][1], kTracks[1][1],
            kTracks[2][1], kTracks[2][2], kTracks[0][2], kTracks[1][2], kTracks[2][3]};
}

TEST(ConversionCheckChanges, TheMergeGivesTheFirstDifference)
{
    TempDir dir;
    const std::string source = dir.File("tracks.mid");
    const std::string result = dir.File("merged.mid");
    // In the result, the merged track's events 0, 5 and 9; in the source, track 2's events 0, 1, 3.
    const Case cases[] = {
        {"none", Change::None, 0, false, ""},
        {"first byte", Change::Byte, 0, false, First("FF 01 61 at tick 0", "FF 01 62 at tick 0")},
        {"middle byte", Change::Byte, 5, false, First("92 43 40 at tick 10", "92 43 41 at tick 10")},
        {"last byte", Change::Byte, 9, false, First("82 43 40 at tick 30", "82 43 41 at tick 30")},
        {"first moved", Change::Moved, 0, false, First("FF 01 61 at tick 0", "91 40 40 at tick 0")},
        {"middle moved", Change::Moved, 5, false, First("92 43 40 at tick 10", "92 44 40 at tick 10")},
        {"last moved", Change::Moved, 9, false, First("91 41 40 at tick 30", "82 43 40 at tick 30")},
        {"first missing", Change::Missing, 0, false, First("FF 01 61 at tick 0", "91 40 40 at tick 0")},
        {"middle missing", Change::Missing, 5, false, First("92 43 40 at tick 10", "92 44 40 at tick 10")},
        {"last missing", Change::Missing, 9, false, First("82 43 40 at tick 30", "no further event")},
        {"first extra", Change::Extra, 0, false, First("91 40 40 at tick 0", "FF 01 61 at tick 0")},
        {"middle extra", Change::Extra, 5, false, First("92 44 40 at tick 10", "92 43 40 at tick 10")},
        {"last extra", Change::Extra, 9, false, First("no further event", "82 43 40 at tick 30")},
        {"first unreadable", Change::Unreadable, 0, false, kResultUnreadable},
        {"middle unreadable", Change::Unreadable, 5, false, kResultUnreadable},
        {"last unreadable", Change::Unreadable, 9, false, kResultUnreadable},
        {"source's first unreadable", Change::Unreadable, 0, true, kSourceUnreadable},
        {"source's middle unreadable", Change::Unreadable, 1, true, kSourceUnreadable},
        {"source's last unreadable", Change::Unreadable, 3, true, kSourceUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Track> tracks = kTracks;
        if (c.inSource)
            tracks[2] = Changed(tracks[2], c.change, c.at);
        WriteFile(kFormat1, tracks, source);
        WriteFile(kFormat0, {c.inSource ? Merged() : Changed(Merged(), c.change, c.at)}, result);
        EXPECT_EQ(ConversionCheck::InPlace(source, kFormat1, result, kFormat0).Difference(), c.difference);
    }
}

// Every event that can be read matches, and still one file cannot be read to its end: the source's
// last event of track 2 (the result holds the others), or a last event of the result after all the
// merged ones.
TEST(ConversionCheckChanges, TheMergeFailsWhereEveryReadableEventMatches)
{
    TempDir dir;
    const std::string source = dir.File("tracks.mid");
    const std::string result = dir.File("merged.mid");
    std::vector<Track> damaged = kTracks;
    damaged[2] = Changed(damaged[2], Change::Unreadable, 3);
    Track unreadableAtEnd = Merged();
    unreadableAtEnd.push_back({30, kUnreadable});
    const struct {
        const char* what;
        std::vector<Track> tracks;
        Track merged;
        std::string difference;
    } cases[] = {
        {"source", damaged, Changed(Merged(), Change::Missing, 9), kSourceUnreadable},
        {"result", kTracks, unreadableAtEnd, kResultUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(kFormat1, c.tracks, source);
        WriteFile(kFormat0, {c.merged}, result);
        EXPECT_EQ(ConversionCheck::InPlace(source, kFormat1, result, kFormat0).Difference(), c.difference);
    }
}

TEST(ConversionCheckChanges, TheSplitGivesTheFirstDifference)
{
    TempDir dir;
    const std::string source = dir.File("song.mid");
    const std::string result = dir.File("split.mid");
    // The merged events as one track, split again: the text in the first track, then one track a
    // channel. The changes are in channel 2's track (its events 0, 1 and 3), or in the source (its
    // events 0, 5 and 9).
    const std::vector<Track> split = {
        {kTracks[0][0]}, {kTracks[0][1], kTracks[0][2]}, {kTracks[1][0], kTracks[1][1], kTracks[1][2]}, kTracks[2]};
    const Case cases[] = {
        {"none", Change::None, 0, false, ""},
        {"first byte", Change::Byte, 0, false, First("C2 05 at tick 5", "C2 06 at tick 5")},
        {"middle byte", Change::Byte, 1, false, First("92 43 40 at tick 10", "92 43 41 at tick 10")},
        {"last byte", Change::Byte, 3, false, First("82 43 40 at tick 30", "82 43 41 at tick 30")},
        {"first moved", Change::Moved, 0, false, First("C2 05 at tick 5", "92 43 40 at tick 5")},
        {"middle moved", Change::Moved, 1, false, First("92 43 40 at tick 10", "92 44 40 at tick 10")},
        {"last moved", Change::Moved, 3, false, First("92 44 40 at tick 10", "82 43 40 at tick 10")},
        {"first missing", Change::Missing, 0, false, First("C2 05 at tick 5", "92 43 40 at tick 10")},
        {"middle missing", Change::Missing, 1, false, First("92 43 40 at tick 10", "92 44 40 at tick 10")},
        {"last missing", Change::Missing, 3, false, First("82 43 40 at tick 30", "no further event")},
        {"first extra", Change::Extra, 0, false, First("92 43 40 at tick 10", "C2 05 at tick 5")},
        {"middle extra", Change::Extra, 1, false, First("92 44 40 at tick 10", "92 43 40 at tick 10")},
        {"last extra", Change::Extra, 3, false, First("no further event", "82 43 40 at tick 30")},
        {"first unreadable", Change::Unreadable, 0, false, kResultUnreadable},
        {"middle unreadable", Change::Unreadable, 1, false, kResultUnreadable},
        {"last unreadable", Change::Unreadable, 3, false, kResultUnreadable},
        {"source's first unreadable", Change::Unreadable, 0, true, kSourceUnreadable},
        {"source's middle unreadable", Change::Unreadable, 5, true, kSourceUnreadable},
        {"source's last unreadable", Change::Unreadable, 9, true, kSourceUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(kFormat0, {c.inSource ? Changed(Merged(), c.change, c.at) : Merged()}, source);
        std::vector<Track> tracks = split;
        if (!c.inSource)
            tracks[3] = Changed(tracks[3], c.change, c.at);
        WriteFile(kFormat1, tracks, result);
        EXPECT_EQ(ConversionCheck::InPlace(source, kFormat0, result, kFormat1).Difference(), c.difference);
    }
}

}  // namespace
