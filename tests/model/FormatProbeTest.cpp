// The format probe and the readability check on files of every kind the list meets.
#include <gtest/gtest.h>

#include "app/model/FormatProbe.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"

namespace {

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes LittleEndian32(size_t value)
{
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// The SMF after a RIFF header, as in a .rmi file.
Bytes RiffWrapped(const Bytes& smf)
{
    return Concat({Text("RIFF"), LittleEndian32(smf.size() + 12), Text("RMIDdata"), LittleEndian32(smf.size()), smf});
}

struct ProbeCase {
    const char* name;
    Bytes bytes;
    int withoutCheck;
    int withCheck;
    bool readable;
};

std::vector<ProbeCase> ProbeCases()
{
    using namespace fixtures;
    Bytes format3 = Format1().Build();
    format3[9] = 3;
    SmfBuilder format0TwoTracks;
    format0TwoTracks.Header(0, -1, kDivision).Track(EndOfTrack()).Track(EndOfTrack());
    // What the writer leaves when it is stopped midway: the track count and the open track's
    // length are filled in only at the end.
    const Bytes notes = Concat({Note(0, 60), EndOfTrack()});
    SmfBuilder countNotFilledIn;
    countNotFilledIn.Header(1, 0, kDivision).Track(notes).Track(notes);
    SmfBuilder lengthNotFilledIn;
    lengthNotFilledIn.Header(0, 1, kDivision).Track(notes, 0);
    SmfBuilder emptyTrackBetween;
    emptyTrackBetween.Header(1, -1, kDivision).Track({}).Track(notes);
    SmfBuilder noTracks;
    noTracks.Header(1, 0, kDivision);
    return {
        {"format 0", Format0().Build(), kFormat0, kFormat0, true},
        {"format 1", Format1().Build(), kFormat1, kFormat1, true},
        {"format 2", Format2(3).Build(), kFormat2, kFormat2, true},
        {"text file", Text("just some text, no music\n"), kNotMidi, kNotMidi, false},
        {"empty file", {}, kNotMidi, kNotMidi, false},
        {"junk before the header", Concat({Bytes(300, 0x55), Format1().Build()}), kFormat1, kFormat1, true},
        {"RIFF file", RiffWrapped(Format2(2).Build()), kFormat2, kFormat2, true},
        {"format 3 header", format3, kNotMidi, kNotMidi, false},
        {"last track cut short", CutShortFormat1(), kFormat1, kFormatError, false},
        {"format 0 with two tracks", format0TwoTracks.Build(), kFormat0, kFormat0, true},
        {"unfinished: tracks past the count", countNotFilledIn.Build(), kFormat1, kFormatError, false},
        {"unfinished: events after an empty track", lengthNotFilledIn.Build(), kFormat0, kFormatError, false},
        {"an empty track before another", emptyTrackBetween.Build(), kFormat1, kFormat1, true},
        {"a header of no tracks", noTracks.Build(), kFormat1, kFormat1, true},
    };
}

TEST(FormatProbe, CodesForEveryKindOfFile)
{
    TempDir dir;
    for (const ProbeCase& probe : ProbeCases()) {
        SCOPED_TRACE(probe.name);
        const std::string path = dir.File("probe.mid");
        SmfBuilder::WriteFileBytes(path, probe.bytes);
        EXPECT_EQ(ProbeFormat(path, false), probe.withoutCheck);
        EXPECT_EQ(ProbeFormat(path, true), probe.withCheck);
        EXPECT_EQ(IsReadable(path), probe.readable);
        // The details probe answers as the plain one, and tells why a file is an error.
        for (bool check : {false, true}) {
            const ProbeDetails details = ProbeFile(path, check);
            EXPECT_EQ(details.code, check ? probe.withCheck : probe.withoutCheck);
            EXPECT_EQ(details.bytes, static_cast<long long>(probe.bytes.size()));
            EXPECT_EQ(details.readError.empty(), details.code != kFormatError);
            EXPECT_EQ(details.tracks >= 0, check && details.code >= kFormat0 && details.code <= kFormat2);
        }
        EXPECT_EQ(ReadFailure(path).empty(), probe.readable);
    }
}

TEST(FormatProbe, DetailsOfAFileReadInFull)
{
    using namespace fixtures;
    TempDir dir;
    // Two quarter notes at 120 beats a minute, then at 60: half a second and a second.
    SmfBuilder twoTempos;
    twoTempos.Header(1, -1, kDivision)
        .Track(Concat({TempoEvent(), VarLen(kDivision), {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, EndOfTrack()}))
        .Track(Concat({Note(0, 60), Note(0, 62), EndOfTrack()}));
    twoTempos.WriteTo(dir.File("tempos.mid"));
    // Songs play one after another: three quarter notes at the default tempo.
    Format2(3).WriteTo(dir.File("songs.mid"));
    SmfBuilder::WriteFileBytes(dir.File("cut.mid"), CutShortFormat1());

    const ProbeDetails tempos = ProbeFile(dir.File("tempos.mid"), true);
    EXPECT_EQ(tempos.tracks, 2);
    EXPECT_DOUBLE_EQ(tempos.seconds, 1.5);
    const ProbeDetails songs = ProbeFile(dir.File("songs.mid"), true);
    EXPECT_EQ(songs.tracks, 3);
    EXPECT_DOUBLE_EQ(songs.seconds, 1.5);
    const ProbeDetails unchecked = ProbeFile(dir.File("songs.mid"), false);
    EXPECT_EQ(unchecked.tracks, -1);
    EXPECT_EQ(unchecked.seconds, -1);
    // The reader's own message, with the offset of the event it stopped at.
    const ProbeDetails cut = ProbeFile(dir.File("cut.mid"), true);
    EXPECT_NE(cut.readError.find(" at offset 0x"), std::string::npos) << cut.readError;
    EXPECT_EQ(ReadFailure(dir.File("cut.mid")), cut.readError);
}

TEST(FormatProbe, MissingFileIsNeverAnError)
{
    TempDir dir;
    const std::string path = dir.File("absent.mid");
    EXPECT_EQ(ProbeFormat(path, false), kNotMidi);
    EXPECT_EQ(ProbeFormat(path, true), kNotMidi);
    EXPECT_FALSE(IsReadable(path));
}

TEST(FormatProbe, TrackCountFromTheHeader)
{
    TempDir dir;
    fixtures::Format2(3).WriteTo(dir.File("songs.mid"));
    SmfBuilder::WriteFileBytes(dir.File("text.mid"), Text("no header here"));
    EXPECT_EQ(ProbeTrackCount(dir.File("songs.mid")), 3);
    EXPECT_EQ(ProbeTrackCount(dir.File("text.mid")), 0);
    EXPECT_EQ(ProbeTrackCount(dir.File("absent.mid")), 0);
}

}  // namespace
