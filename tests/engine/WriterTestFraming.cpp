// Writer tests: header and track chunks, patched lengths and track count, delta times and huge pauses,
// variable-length quantities, the window path, and failed writes being reported to the owner.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/engine/WriterTestBytes.h"

namespace {

const Bytes kHeaderTag = {'M', 'T', 'h', 'd'};
const Bytes kTrackTag = {'M', 'T', 'r', 'k'};

// Builds the 14-byte header chunk: the tag, the fixed length 6 in four bytes, then three two-byte
// fields, high byte first.
Bytes Header(int format, int ntracks, int division)
{
    Bytes header = Concat({kHeaderTag, {0, 0, 0, 6}});
    PutBigEndian(header, static_cast<uint32_t>(format), 2);
    PutBigEndian(header, static_cast<uint32_t>(ntracks), 2);
    PutBigEndian(header, static_cast<uint32_t>(division), 2);
    return header;
}

// Puts the tag and the four-byte length in front of the events. The end-of-track event is not
// added here, so callers must include it in what they pass.
Bytes Track(const Bytes& events)
{
    Bytes track = kTrackTag;
    PutBigEndian(track, static_cast<uint32_t>(events.size()), 4);
    return Concat({track, events});
}

TEST(WriterFraming, VariableLengthQuantities)
{
    // Each byte carries seven bits, high ones first, with 0x80 set on all but the last. The values
    // sit on both sides of each step in size: 127 fits one byte, while 128 is 1 * 128 + 0 and
    // takes 0x81 0x00.
    const std::vector<std::pair<uint32_t, Bytes>> cases = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    testing::internal::CaptureStderr();  // the huge-pause warning of the largest value
    for (const auto& testCase : cases) {
        const uint32_t value = testCase.first;
        const Bytes& expected = testCase.second;
        // Without a header or track the file consists of the quantity alone.
        Bytes written = WrittenFile([&](MidiWriter& w) { w.WriteVarLen(value); });
        EXPECT_EQ(Hex(written), Hex(expected)) << value;
        // The same value has to come out the same way as a delta time, here in front of a one-byte
        // clock event.
        Bytes asDelta = EventsBeforeEnd([&](MidiWriter& w) {
            w.AddDelta(value);
            w.WriteClock();
        });
        EXPECT_EQ(Hex(asDelta), Hex(Concat({expected, {0xF8}}))) << value;
    }
    // The text is dropped, but the call is needed to give stderr back.
    testing::internal::GetCapturedStderr();
}

TEST(WriterFraming, EmptyTrackIsTwelveBytes)
{
    // The header is given a count of 0 and ends up with 1, the number of tracks begun. The twelve
    // bytes are the tag, the length and a four-byte end-of-track event.
    Bytes file = WrittenFile([](MidiWriter& w) {
        w.WriteHeader(1, 0, 480);
        w.BeginTrack();
        w.EndTrack();
    });
    EXPECT_EQ(Hex(file), Hex(Concat({Header(1, 1, 480), kTrackTag, {0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00}})));
}

TEST(WriterFraming, TrackLengthsAndCountArePatched)
{
    // Covers three ways for a track to end: by EndTrack, by the next BeginTrack and by the
    // destructor. The lengths patched in are 11, 8 and 4, and the header count goes from 0 to 3.
    Bytes file = WrittenFile([](MidiWriter& w) {
        w.WriteHeader(1, 0, 96);
        w.BeginTrack();
        w.WriteTempo(500000);
        w.EndTrack();
        w.BeginTrack();  // ended by the next BeginTrack
        w.WriteNoteOn(0, 60, 100);
        w.BeginTrack();
        w.AddDelta(10);  // left open: the destructor ends it, with this delta
    });
    Bytes expected =
        Concat({Header(1, 3, 96), Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}),
                Track({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}), Track({0x0A, 0xFF, 0x2F, 0x00})});
    EXPECT_EQ(Hex(file), Hex(expected));
}

TEST(WriterFraming, HeaderCountStaysWithoutTracks)
{
    // With no track begun there is nothing to patch, so the given count of 7 stays.
    Bytes file = WrittenFile([](MidiWriter& w) { w.WriteHeader(2, 7, 0x1234); });
    EXPECT_EQ(Hex(file), Hex(Header(2, 7, 0x1234)));
}

TEST(WriterFraming, EndTrackWithoutAnOpenTrackWritesNothing)
{
    // The first EndTrack comes before any track and the last one after the track is closed.
    // Neither may add an event or disturb the patched length.
    Bytes file = WrittenFile([](MidiWriter& w) {
        w.WriteHeader(0, 1, 96);
        w.EndTrack();
        w.BeginTrack();
        w.EndTrack();
        w.EndTrack();
    });
    EXPECT_EQ(Hex(file), Hex(Concat({Header(0, 1, 96), Track(EndOfTrack(0))})));
}

TEST(WriterFraming, DeltasAreSummedAndFirstEventsCarryTheirStatus)
{
    // 100 and 28 add up to 128, written as 0x81 0x00, and the trailing 1 and 2 become 0x03. The
    // second track opens with the same note-on as the first but must name 0x90, since running
    // status does not reach across tracks.
    Bytes file = WrittenFile([](MidiWriter& w) {
        w.WriteHeader(1, 2, 96);
        w.BeginTrack();
        w.AddDelta(100);
        w.AddDelta(28);
        w.WriteNoteOn(0, 60, 100);
        w.AddDelta(1);
        w.AddDelta(2);  // trailing deltas go to the end-of-track event
        w.BeginTrack();
        w.WriteNoteOn(0, 60, 100);
    });
    Bytes expected = Concat({Header(1, 2, 96), Track({0x81, 0x00, 0x90, 0x3C, 0x64, 0x03, 0xFF, 0x2F, 0x00}),
                             Track({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00})});
    EXPECT_EQ(Hex(file), Hex(expected));
}

// Overrides the writer's hook for huge pauses and keeps the tick counts, so that a test can see
// which deltas were reported.
class PauseRecorder : public MidiWriter {
public:
    using MidiWriter::MidiWriter;
    void OnHugePause(uint32_t ticks) override { pauses.push_back(ticks); }
    std::vector<uint32_t> pauses;
};

TEST(WriterFraming, HugePausesAreReportedAndStillWritten)
{
    TempDir dir;
    std::string path = dir.File("out.mid");
    std::vector<uint32_t> pauses;
    {
        PauseRecorder writer(path.c_str());
        writer.WriteHeader(0, 1, 96);
        writer.BeginTrack();
        // The largest delta that is not reported; the next one, a single tick longer, is.
        writer.AddDelta(0xFFFFFF);
        writer.WriteClock();
        writer.AddDelta(0x1000000);
        writer.WriteClock();
        // trackTime is the sum of both deltas, 0xFFFFFF + 0x1000000.
        EXPECT_EQ(writer.trackTime, 0x1FFFFFFu);
        // Copied out because the writer is gone by the time the list is checked.
        pauses = writer.pauses;
        writer.EndTrack();
    }
    EXPECT_EQ(pauses, std::vector<uint32_t>{0x1000000});
    Bytes file = SmfBuilder::ReadFileBytes(path);
    Bytes events(file.begin() + kFirstTrackEvents, file.end());
    EXPECT_EQ(Hex(events), Hex({0x87, 0xFF, 0xFF, 0x7F, 0xF8, 0x88, 0x80, 0x80, 0x00, 0xF8, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(WriterFraming, PausesBeyondFourBytesAreSplitByEmptyTextEvents)
{
    // 0x0FFFFFFF, the most that four bytes can hold.
    const Bytes kLongestDelta = {0xFF, 0xFF, 0xFF, 0x7F};
    // A text event of length 0, which carries time without adding content.
    const Bytes kFiller = {0xFF, 0x01, 0x00};
    Bytes twoLargest = {0x00, 0x90, 0x3C, 0x64};
    // 2 * 0xFFFFFFFF = 32 * 0x0FFFFFFF + 30
    for (int i = 0; i < 32; ++i)
        twoLargest = Concat({twoLargest, kLongestDelta, kFiller});
    struct SplitCase {
        const char* what;
        WriterCalls calls;
        Bytes expected;  // the whole track
    };
    // A longer pause is cut into pieces of 0x0FFFFFFF, each followed by a filler, and the rest
    // goes to the event itself: 0x10000000 leaves 1. The fillers are meta events, so they end
    // running status and the next note needs its 0x90.
    const std::vector<SplitCase> cases = {
        {"a sum one beyond",
         [](MidiWriter& w) {
             w.AddDelta(0x0FFFFFFF);
             w.AddDelta(1);
             w.WriteNoteOn(0, 60, 100);
         },
         Concat({kLongestDelta, kFiller, {0x01, 0x90, 0x3C, 0x64}, EndOfTrack(0)})},
        {"a sum beyond 32 bits; the note after the fillers carries its status",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             w.AddDelta(0xFFFFFFFF);
             // The pending sum now exceeds 32 bits and must not wrap. Thirty-two fillers use up
             // all but 30 ticks, the 0x1E in front of the note.
             w.AddDelta(0xFFFFFFFF);
             w.WriteNoteOn(0, 60, 100);
         },
         Concat({twoLargest, {0x1E, 0x90, 0x3C, 0x64}, EndOfTrack(0)})},
        {"before the end of the track", [](MidiWriter& w) { w.AddDelta(0x10000000); },
         Concat({kLongestDelta, kFiller, EndOfTrack(1)})},
    };
    testing::internal::CaptureStderr();  // the huge-pause warnings
    for (const SplitCase& c : cases)
        EXPECT_EQ(Hex(TrackEvents(c.calls)), Hex(c.expected)) << c.what;
    testing::internal::GetCapturedStderr();
}

TEST(WriterFraming, EventsAcrossWindowBoundariesComeOutWhole)
{
    // Enough small events of varying size to cross the window many times at every alignment.
    Bytes expected;
    Bytes events = EventsBeforeEnd([&](MidiWriter& w) {
        for (uint32_t i = 0; i < 5000; ++i) {
            // Deltas from 0 to 19999 take one to three bytes, so with two or three bytes of
            // message the events are three to six bytes long.
            uint32_t delta = (i * 7919) % 20000;
            w.AddDelta(delta);
            Bytes event;
            if (i % 3 == 0) {
                w.WriteController(i % 16, 7, i % 128);
                event = {static_cast<unsigned char>(0xB0 + i % 16), 7, static_cast<unsigned char>(i % 128)};
            } else {
                w.WriteProgramChange(i % 16, i % 128);
                event = {static_cast<unsigned char>(0xC0 + i % 16), static_cast<unsigned char>(i % 128)};
            }
            // Built independently of the writer's buffering, so a byte lost or repeated where the
            // window is emptied makes the two differ.
            expected = Concat({expected, VarLen(delta), event});
        }
    });
    EXPECT_EQ(events, expected);
}

TEST(WriterFraming, DestinationThatCannotBeCreatedIsReported)
{
    TempDir dir;
    // The directory "missing" does not exist, so the file cannot be created.
    std::string path = dir.File("missing/out.mid");
    bool failed = false;
    {
        MidiWriter writer(path.c_str(), &failed);
        EXPECT_EQ(writer.File(), nullptr);
        // These calls must be harmless on a writer without a file.
        writer.WriteHeader(0, 1, 96);
        writer.BeginTrack();
        writer.WriteNoteOn(0, 60, 100);
    }
    // Read after the scope has closed, as the flag belongs to the caller and outlives the writer.
    EXPECT_TRUE(failed);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriterFraming, CompleteFileLeavesTheFlagAlone)
{
    TempDir dir;
    std::string path = dir.File("out.mid");
    bool failed = false;
    {
        MidiWriter writer(path.c_str(), &failed);
        writer.WriteHeader(0, 1, 96);
        writer.BeginTrack();
        writer.WriteNoteOn(0, 60, 100);
    }
    EXPECT_FALSE(failed);
    // 14 bytes of header, 8 of track tag and length, and 8 of events: four for the note-on and
    // four for the end of the track.
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path).size(), 14u + 8 + 8);
}

TEST(WriterFraming, SuppliedHandleIsWrittenAndLeftOpen)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    bool failed = false;
    {
        MidiWriter writer(nullptr, &failed);
        EXPECT_TRUE(writer.Open(nullptr, file, MidiStream::ReadWindowed));  // written all the same
        writer.WriteHeader(0, 0, 96);
        // Left open, so the destructor has to end the track and patch its length and the count
        // through the supplied handle.
        writer.BeginTrack();
    }
    EXPECT_FALSE(failed);
    // Works only because the writer has not closed the handle; closing it stays with the caller.
    std::rewind(file);
    // Larger than the 26 bytes expected, so surplus output would be noticed.
    Bytes back(64);
    back.resize(std::fread(back.data(), 1, back.size(), file));
    std::fclose(file);
    EXPECT_EQ(Hex(back), Hex(Concat({Header(0, 1, 96), Track(EndOfTrack(0))})));
}

// /dev/full accepts the open and fails every write that reaches it.
TEST(WriterFraming, FullDiskIsReportedAfterDestruction)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (int events : {1, 3000}) {  // failing in the final close only, and in flushes on the way
        bool failed = false;
        testing::internal::CaptureStderr();
        {
            MidiWriter writer("/dev/full", &failed);
            ASSERT_NE(writer.File(), nullptr);
            writer.WriteHeader(0, 1, 96);
            writer.BeginTrack();
            // With running status 3000 notes take about 9000 bytes: four for the first and three
            // for each one after it.
            for (int i = 0; i < events; ++i)
                writer.WriteNoteOn(0, 60, 100);
        }
        std::string reports = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(failed) << events;
        // Comparing the whole text shows that the error is reported once, however many writes
        // fail.
        EXPECT_EQ(reports, "error: write error on /dev/full: No space left on device\n") << events;
    }
}

}  // namespace
