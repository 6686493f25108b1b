// Copier tests: the bytes of copies: header values and extra header bytes, normalised events, the
// channel map with timing carried over dropped events, tracks ended where reading stopped.
#include <string>
#include <vector>

#include "engine/MidiCopier.h"
#include "tests/engine/CopierTestCopy.h"
#include "tests/engine/WriterTestBytes.h"

namespace {

// The events are the whole track: callers add EndOfTrack() themselves, and a case that needs a
// track without one leaves it out.
Bytes OneTrackFile(const Bytes& events)
{
    return SmfBuilder().Header(0, 1, 96).Track(events).Build();
}

TEST(CopierCases, HeaderValuesAreKeptAndTracksCounted)
{
    // The source already has the form the writer gives its events, such as a silent note-on under
    // running status for the note's end, so an exact copy is the right expectation. The last track
    // holds only its end, 7 ticks in, which checks that an otherwise empty track keeps its length.
    Bytes source = SmfBuilder()
                       .Header(1, 3, 480)
                       .Track(Concat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, EndOfTrack()}))
                       .Track(Concat({{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00}, EndOfTrack()}))
                       .Track(EndOfTrack(7))
                       .Build();
    Copy copy = CopyOf(source);
    EXPECT_TRUE(copy.read);
    EXPECT_EQ(Hex(copy.bytes), Hex(source));
}

TEST(CopierCases, ExtraHeaderBytesAreCopied)
{
    Bytes source = SmfBuilder().Header(0, 1, 96, {0xAB, 0xCD}).Track(EndOfTrack()).Build();
    Copy copy = CopyOf(source);
    EXPECT_TRUE(copy.read);
    EXPECT_EQ(Hex(copy.bytes), Hex(source));
}

TEST(CopierCases, RiffWrapperIsLeftBehind)
{
    Bytes file = SmfBuilder().Header(0, 1, 96).Track(Concat({{0x00, 0xC0, 0x05}, EndOfTrack()})).Build();
    // The wrapper is 20 bytes long and both of its size fields are zero, so the MIDI data has to
    // be found without relying on them.
    Bytes wrapped = Concat({{'R', 'I', 'F', 'F', 0x00, 0x00, 0x00, 0x00, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'},
                            {0x00, 0x00, 0x00, 0x00},
                            file});
    Copy copy = CopyOf(wrapped);
    EXPECT_TRUE(copy.read);
    EXPECT_EQ(Hex(copy.bytes), Hex(file));
}

TEST(CopierCases, HeaderLongerThanTheFileKeepsWhatThereIs)
{
    Bytes source = SmfBuilder().Header(0, 0, 96, {0x01, 0x02}).Build();
    // Bytes 4 to 7 are the header's big-endian length, so index 7 is its lowest byte. The copy
    // must state the true length, 8, again, while the read still counts as failed.
    source[7] = 0x40;  // claims 64 bytes, holds 8
    Copy copy = CopyOf(source);
    EXPECT_FALSE(copy.read);
    EXPECT_EQ(Hex(copy.bytes), Hex(SmfBuilder().Header(0, 0, 96, {0x01, 0x02}).Build()));
}

TEST(CopierCases, EventsComeOutNormalised)
{
    struct NormalCase {
        const char* what;
        Bytes source;  // events before the end of track
        Bytes copy;
    };
    // A note-off with velocity 0 turns into a note-on with velocity 0, so 80 3C 00 after a note-on
    // shrinks to 3C 00. Controllers go the other way and get their status byte back each time. In
    // the two reset messages only the device byte changes, to 0x10, and the time signature's
    // exponent 9 comes out as 2, while the out-of-range channel prefix passes unchanged.
    const std::vector<NormalCase> cases = {
        {"note-off after a note-on uses running status",
         {0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C, 0x00},
         {0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00}},
        {"controllers lose their running status",
         {0x00, 0xB0, 0x07, 0x64, 0x00, 0x0A, 0x40},
         {0x00, 0xB0, 0x07, 0x64, 0x00, 0xB0, 0x0A, 0x40}},
        {"GS reset to device 0x11",
         {0x00, 0xF0, 0x0A, 0x41, 0x11, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
         {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
        {"XG system on to device 0x1F",
         {0x00, 0xF0, 0x08, 0x43, 0x1F, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
         {0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
        {"sysex begun with F7", {0x00, 0xF7, 0x03, 0x01, 0x02, 0xF7}, {0x00, 0xF0, 0x03, 0x01, 0x02, 0xF7}},
        {"pitch bend range",
         {0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x0C},
         {0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x0C}},
        {"pitch bend range under running status",
         {0x00, 0xB2, 0x65, 0x00, 0x00, 0x64, 0x00, 0x00, 0x06, 0x0C},
         {0x00, 0xB2, 0x65, 0x00, 0x00, 0xB2, 0x64, 0x00, 0x00, 0xB2, 0x06, 0x0C}},
        {"time signature exponent 9",
         {0x00, 0xFF, 0x58, 0x04, 0x06, 0x09, 0x18, 0x08},
         {0x00, 0xFF, 0x58, 0x04, 0x06, 0x02, 0x18, 0x08}},
        {"channel prefix beyond 15 is kept", {0x00, 0xFF, 0x20, 0x01, 0x11}, {0x00, 0xFF, 0x20, 0x01, 0x11}},
    };
    for (const NormalCase& c : cases) {
        Copy copy = CopyOf(OneTrackFile(Concat({c.source, EndOfTrack()})));
        EXPECT_TRUE(copy.read) << c.what;
        // Source and expectation are wrapped by the same builder, so a difference can come only
        // from the events or from the track length that follows from them.
        EXPECT_EQ(Hex(copy.bytes), Hex(OneTrackFile(Concat({c.copy, EndOfTrack()})))) << c.what;
    }
}

TEST(CopierCases, ChannelMapRenumbersAndDropsWithTimesKept)
{
    // In absolute ticks, channel 0's note is at 0x10, the dropped controller at 0x20, channel 2's
    // note-off at 0x30, the dropped note at 0x40 and the end at 0x48.
    Bytes source = OneTrackFile(Concat({{0x00, 0x99, 0x24, 0x64},  // channel 9: dropped
                                        {0x10, 0x90, 0x3C, 0x64},
                                        {0x00, 0xFF, 0x20, 0x01, 0x09},  // its prefix too
                                        {0x10, 0xB9, 0x07, 0x64},
                                        {0x10, 0x82, 0x3C, 0x40},  // channel 2 becomes 5
                                        {0x00, 0xFF, 0x20, 0x01, 0x02},
                                        {0x10, 0x89, 0x24, 0x00},
                                        EndOfTrack(8)}));
    Copy copy = CopyOf(source, [](MidiCopier& copier) {
        copier.channelMap[9] = -1;
        copier.channelMap[2] = 5;
    });
    // Each kept event takes over the deltas of those dropped before it: the note-off gets 0x10 +
    // 0x10 = 0x20 and the end of track 0x10 + 8 = 0x18. The note-off's velocity is 0x40, not 0, so
    // it stays a note-off, now with status 0x85.
    Bytes expected = OneTrackFile(
        Concat({{0x10, 0x90, 0x3C, 0x64}, {0x20, 0x85, 0x3C, 0x40}, {0x00, 0xFF, 0x20, 0x01, 0x05}, EndOfTrack(0x18)}));
    EXPECT_EQ(Hex(copy.bytes), Hex(expected));
}

TEST(CopierCases, TrackStoppedEarlyStillEnds)
{
    struct StopCase {
        const char* what;
        Bytes source;
        bool read;
        Bytes copy;
    };
    // A delta read before the failing event is kept in the added end of track: 0x10 before the
    // undefined status, 5 where the file breaks off. The second track declares 20 bytes and holds
    // 6. The pause 88 80 80 00 is 8 * 2^21 = 16777216 ticks; it ends its track with delta 0
    // instead of being carried over, yet the read succeeds and the next track is copied whole.
    const std::vector<StopCase> cases = {
        {"undefined status", OneTrackFile({0x00, 0x90, 0x3C, 0x64, 0x10, 0xF1}), false,
         OneTrackFile(Concat({{0x00, 0x90, 0x3C, 0x64}, EndOfTrack(0x10)}))},
        {"file ends inside an event",
         Concat({SmfBuilder().Header(0, 1, 96).Build(),
                 {'M', 'T', 'r', 'k', 0, 0, 0, 20},
                 {0x00, 0x90, 0x3C, 0x64, 0x05, 0x90}}),
         false, OneTrackFile(Concat({{0x00, 0x90, 0x3C, 0x64}, EndOfTrack(0x05)}))},
        {"huge pause, then the next track",
         SmfBuilder()
             .Header(1, 2, 96)
             .Track(Concat({{0x00, 0x90, 0x3C, 0x64, 0x88, 0x80, 0x80, 0x00, 0x3C, 0x00}, EndOfTrack()}))
             .Track(Concat({{0x00, 0xC0, 0x01}, EndOfTrack()}))
             .Build(),
         true,
         SmfBuilder()
             .Header(1, 2, 96)
             .Track(Concat({{0x00, 0x90, 0x3C, 0x64}, EndOfTrack()}))
             .Track(Concat({{0x00, 0xC0, 0x01}, EndOfTrack()}))
             .Build()},
    };
    for (const StopCase& c : cases) {
        Copy copy = CopyOf(c.source);
        EXPECT_EQ(copy.read, c.read) << c.what;
        EXPECT_EQ(Hex(copy.bytes), Hex(c.copy)) << c.what;
    }
}

TEST(CopierCases, WithoutAWriterNothingIsWritten)
{
    TempDir dir;
    std::string in = dir.File("in.mid");
    SmfBuilder::WriteFileBytes(in, OneTrackFile(Concat({{0x00, 0x90, 0x3C, 0x64}, EndOfTrack()})));
    // SetWriter() is not called, so the note and the end of track pass through the copier with a
    // null writer, and reading must still succeed.
    MidiCopier copier(in.c_str(), nullptr);
    EXPECT_EQ(copier.writer, nullptr);
    EXPECT_TRUE(copier.ReadFile());
}

}  // namespace
