// Reader tests: the header search and header, track framing, huge deltas and pauses, variable
// lengths, the channel scan, progress, long events as file ranges, stopping and failures.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engine/ReaderTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Note on, channel 0, note 60, velocity 64, at delta 0. With the four bytes of an end of track it
// makes the 8-byte track seen in many expected lines.
const Bytes kNote = {0x00, 0x90, 0x3C, 0x40};

// Puts offset filler bytes in front of a file. The filler 'x' cannot begin a header tag, so the
// first match is the real one.
Bytes Tagged(const Bytes& file, size_t offset)
{
    return Concat({Bytes(offset, 'x'), file});
}

// The offsets fit a 1024-byte window whose successor starts three bytes back, at 1021, so that a
// tag split by the edge is still found whole. That second window ends at byte 2044, and a
// four-byte tag starting at 2041 is the last to fit.
TEST(ReaderFraming, HeaderSearchLimitsOfTheWindow)
{
    Bytes file = OneTrack(kNote);
    Lines plain = ReadSmf(file).log;
    // Stops the test if the plain file does not read, since the comparisons below would otherwise
    // match one broken log with another.
    ASSERT_EQ(plain.front(), "Header 0 1 96");
    // A RIFF wrapper, a tag across the window's end, and the last start the second window examines.
    for (size_t offset : {20u, 1021u, 2041u}) {
        SCOPED_TRACE(offset);
        ReadResult read = ReadSmf(Tagged(file, offset), 0, {"Progress"});
        EXPECT_TRUE(read.ok);
        // Progress is left out because the filler shifts each position and so the percentages; the
        // rest must not depend on where the header was found.
        EXPECT_EQ(read.log, ReadSmf(file, 0, {"Progress"}).log);
    }
    // One byte past the last start examined, so the search gives up although the header is there.
    ReadResult tooFar = ReadSmf(Tagged(file, 2042));
    EXPECT_FALSE(tooFar.ok);
    EXPECT_EQ(tooFar.log, Lines{"error: missing midi header MThd"});
    // With the whole file in one buffer the search covers the whole file.
    EXPECT_TRUE(ReadSmf(Tagged(file, 5000), 0, {}, MidiStream::WholeFile).ok);
}

// Reads one of the surplus header bytes from within OnHeader, which moves the reader's position in
// the middle of header handling.
class HeaderBytesReader : public RecordingReader {
public:
    using RecordingReader::RecordingReader;
    void OnHeader(int format, int tracks, int division) override
    {
        RecordingReader::OnHeader(format, tracks, division);
        // Copied during the callback, because the test looks at it after the whole file has been
        // read.
        seenLength = chunkLength;
        extra = ReadByte();  // a callback may read the further header bytes
    }
    unsigned seenLength = 0;
    // ReadByte returns -1 at the end of the file, so this start value cannot pass for a byte that
    // was read.
    int extra = -1;
};

// The header is 10 bytes long, 6 standard and 4 extra, and the callback takes the first extra one.
// The reader must skip to the chunk's end, not four bytes from wherever it stands, or it would
// land inside the MTrk tag.
TEST(ReaderFraming, ExtraHeaderBytesAreSkipped)
{
    TempDir dir;
    std::string path = dir.File("h.mid");
    // A track count of -1 lets the builder declare as many tracks as are added, here one.
    SmfBuilder().Header(1, -1, 480, {0xAA, 0xBB, 0xCC, 0xDD}).Track(Concat({kNote, EndOfTrack()})).WriteTo(path);
    HeaderBytesReader reader(path.c_str());
    ASSERT_TRUE(reader.ReadFile());
    EXPECT_EQ(reader.seenLength, 10u);
    EXPECT_EQ(reader.extra, 0xAA);
    EXPECT_EQ(reader.Texts({"Progress", "Delta"}),
              (Lines{"Header 1 1 480", "TrackStart 1 8 0", "NoteOn 0 60 64", "EndOfTrack", "TrackEnd 1", "FileEnd"}));
}

TEST(ReaderFraming, HeaderFailures)
{
    // A valid track behind the broken headers, so that a failure can come from the header alone.
    Bytes track = Concat({{'M', 'T', 'r', 'k', 0, 0, 0, 4}, EndOfTrack()});
    struct Case {
        const char* name;
        Bytes file;
        Lines expected;
    } cases[] = {
        {"no header", Bytes(100, 0), {"error: missing midi header MThd"}},
        {"empty file", {}, {"error: missing midi header MThd"}},
        {"length 5", Concat({{'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0}, track}), {"error: illegal midi header"}},
        {"format 3",
         Concat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 3, 0, 1, 0, 96}, track}),
         {"error: invalid midi version"}},
        {"ends inside the header: OnHeader still sees the fields read",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0},
         {"error: unexpected end of file", "error: unexpected end of file", "Header 1 0 0"}},
    };
    // In the last row the file stops after the first byte of the track count. Count and division
    // each fail with their own error and read as 0, while the format, already complete, arrives as
    // 1. A subclass therefore has to expect OnHeader with unusable values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult read = ReadSmf(c.file);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.log, c.expected);
    }
}

// Format 0 allows one track. The mismatch is reported before OnHeader and is not fatal: both
// tracks are read and ReadFile succeeds.
TEST(ReaderFraming, FormatZeroWithTwoTracksWarnsAndReadsBoth)
{
    Bytes file = SmfBuilder().Header(0, -1, 96).Track(EndOfTrack()).Track(Concat({kNote, EndOfTrack()})).Build();
    ReadResult read = ReadSmf(file, 0, {"Progress", "Delta", "EndOfTrack"});
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.log, (Lines{"warning: wrong midi type", "Header 0 2 96", "TrackStart 1 4 -1", "TrackEnd 1",
                               "TrackStart 2 8 0", "NoteOn 0 60 64", "TrackEnd 2", "FileEnd"}));
}

TEST(ReaderFraming, NoTracks)
{
    ReadResult read = ReadSmf(SmfBuilder().Header(1, 0, 96).Build());
    EXPECT_TRUE(read.ok);
    // The header ends the file, so 100 is reported although no event was read.
    EXPECT_EQ(read.log, (Lines{"Header 1 0 96", "Progress 100", "FileEnd"}));
    // Bytes after the last track: no final 100.
    read = ReadSmf(SmfBuilder().Header(1, 0, 96).Raw({1, 2, 3}).Build());
    EXPECT_EQ(read.log, (Lines{"Header 1 0 96", "FileEnd"}));
}

TEST(ReaderFraming, TrackFailures)
{
    // Declares two tracks. Each case supplies a good first one, so the log shows it complete
    // before the second fails.
    Bytes header = SmfBuilder().Header(1, 2, 96).Build();
    Bytes good = SmfBuilder().Track(EndOfTrack()).Build();
    struct Case {
        const char* name;
        Bytes file;
        Lines expected;
    } cases[] = {
        {"fewer tracks than declared",
         Concat({header, good}),
         {"TrackStart 1 4 -1", "TrackEnd 1", "error: unexpected end of file", "error: missing midi track MTrk"}},
        {"another chunk type",
         Concat({header, good, {'J', 'u', 'n', 'k', 0, 0, 0, 0}, good}),
         {"TrackStart 1 4 -1", "TrackEnd 1", "error: missing midi track MTrk"}},
        {"file ends inside a track chunk header",
         Concat({header, good, {'M', 'T', 'r', 'k', 0, 0}}),
         {"TrackStart 1 4 -1", "TrackEnd 1", "error: unexpected end of file"}},
        {"declared length past the end of the file",
         Concat({header, good, {'M', 'T', 'r', 'k', 0, 0, 1, 0}, kNote}),
         {"TrackStart 1 4 -1", "TrackEnd 1", "TrackStart 2 256 0", "NoteOn 0 60 64", "error: unexpected end of file"}},
    };
    // If the file ends exactly between chunks, the tag itself is missing and both errors appear;
    // if the tag was read and the length is cut, just the first does. In the last row the length
    // 00 00 01 00 declares 256 bytes, and the note in front of the cut is still delivered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult read = ReadSmf(c.file, 0, {"Header", "Progress", "Delta", "EndOfTrack"});
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.log, c.expected);
    }
}

// 0x1000000 ticks is one more than the largest delta accepted. HugeDelta takes the place of Delta,
// the note behind it is not read, and the reader goes on with the next track, so the file as a
// whole succeeds. The length 11 is 4 delta bytes, 3 for the note and 4 for the end of track.
TEST(ReaderFraming, HugeDeltaEndsTheTrackAlone)
{
    Bytes file = SmfBuilder()
                     .Header(1, -1, 96)
                     .Track(Concat({VarLen(0x1000000), {0x90, 0x3C, 0x40}, EndOfTrack()}))
                     .Track(Concat({kNote, EndOfTrack()}))
                     .Build();
    ReadResult read = ReadSmf(file, 0, {"Header", "Progress", "EndOfTrack", "FileEnd"});
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.log, (Lines{"TrackStart 1 11 0", "HugeDelta 16777216", "TrackEnd 1", "TrackStart 2 8 0", "Delta 0",
                               "NoteOn 0 60 64", "Delta 0", "TrackEnd 2"}));
}

// The limit is 3,600,000 ms, one hour. Ticks are converted with whole milliseconds: a 500000 us
// quarter at division 96 gives 500 / 96 = 5 ms, and 720000 x 5 reaches the limit while 719999 x 5
// does not. At 960 the result rounds to 0, so no delta is long enough. Division 0 must be handled
// without dividing by it.
TEST(ReaderFraming, PauseCheckArithmetic)
{
    struct Case {
        int division;
        Bytes tempo;  // a tempo event in front, or nothing
        unsigned delta;
        bool huge;
    } cases[] = {
        {96, {}, 720000, true},                                          // 720 x 5 ms
        {96, {}, 719999, false},                                         // 719 x 5 ms
        {960, {}, 0xFFFFFF, false},                                      // 0 whole ms per tick
        {96, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, 360000, true},  // 360 x 10 ms
        {96, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, 359999, false},
        {0, {}, 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        // The clock follows the tested delta and the start message follows the clock, which tells
        // a track that ended early from one read on.
        Bytes events = Concat({c.tempo, VarLen(c.delta), {0xF8}, {0x00, 0xFA}});
        Lines log = ReadSmf(OneTrack(events, c.division), 0, FramingLines()).log;
        // The tempo event in front logs a line of its own, which would shift the comparison.
        if (!c.tempo.empty())
            log.erase(log.begin());
        // The event after a huge pause is still read; the track ends after it.
        Lines expected = c.huge ? Lines{"HugeDelta " + std::to_string(c.delta), "Clock"} : Lines{"Clock", "Start"};
        EXPECT_EQ(log, expected);
    }
}

// 81 80 80 80 gives 1 x 128 x 128 x 128 = 2097152. Had the reader gone on to a fifth byte, it
// would have swallowed the status 0x90.
TEST(ReaderFraming, VariableLengthTakesAtMostFourBytes)
{
    // The fourth byte ends the number although its bit 7 is set; 960 ticks per quarter: no pause.
    ReadResult read = ReadSmf(OneTrack({0x81, 0x80, 0x80, 0x80, 0x90, 0x3C, 0x40}, 960), 0, {"Header", "TrackStart"});
    EXPECT_EQ(read.log.at(1), "Delta 2097152");
    EXPECT_EQ(read.timeline.at(2), "2097152 NoteOn 0 60 64");
}

// The last number of TrackStart comes from a scan made before the events are read: a channel
// counted from 0, -1 if no channel message was found, -2 if there are several channels.
TEST(ReaderFraming, ChannelScan)
{
    // 300 notes of 4 bytes make 1200, more than one 1024-byte window, so the channel 1 note
    // appended in the last row lies where the scan no longer looks.
    Bytes longChannel0;
    for (int i = 0; i < 300; ++i)
        longChannel0.insert(longChannel0.end(), {0x00, 0x90, 0x3C, 0x40});
    struct Case {
        const char* name;
        Bytes events;
        unsigned flags;
        int channel;
    } cases[] = {
        {"channels 1 and 3", {0x00, 0x91, 0x3C, 0x40, 0x00, 0x93, 0x3C, 0x40}, 0, -2},
        {"only channel 10, with running status and other events",
         {0x00, 0xC9, 0x01, 0x00, 0x99, 0x24, 0x40, 0x00, 0x26, 0x40, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xFF,
          0x01, 0x01, 0x41, 0x00, 0xF8, 0x00, 0xF2, 0x00, 0x00, 0x00, 0xF3, 0x01, 0x00, 0xB9, 0x07, 0x64},
         0,
         9},
        {"tempo only", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0, -1},
        {"skipped events", {0x00, 0x91, 0x3C, 0x40}, SkipTrackEvents, -1},
        {"the scan stops at an undefined status", {0x00, 0x91, 0x3C, 0x40, 0x00, 0xF4, 0x00, 0x93, 0x3C, 0x40}, 0, 1},
        {"only the first window counts", Concat({longChannel0, {0x00, 0x91, 0x3C, 0x40}}), 0, 0},
    };
    // The same in both modes: a whole-file buffer scans no further than the window would.
    for (int mode : {MidiStream::ReadWindowed, MidiStream::WholeFile}) {
        // An undefined status just stops the scan: what was found so far counts, so channel 3
        // behind F4 is not seen and the result is 1, not -2. The scan has to follow running status
        // and know the length of sysex, meta and system messages, or it would take data for a
        // status.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == MidiStream::WholeFile ? ", whole file" : ", windowed"));
            Lines log = ReadSmf(OneTrack(c.events), c.flags, {"Header"}, mode).log;
            ASSERT_FALSE(log.empty());
            // The 4 is the end of track appended to the events: 00 FF 2F 00.
            unsigned length = static_cast<unsigned>(c.events.size() + 4);
            EXPECT_EQ(log.front(), "TrackStart 1 " + std::to_string(length) + " " + std::to_string(c.channel));
        }
    }
    // Skipping drops the end-of-track callback too, and the scan, hence -1 in spite of the note.
    // TrackStart and TrackEnd still frame the track.
    Lines skipped = ReadSmf(OneTrack(kNote), SkipTrackEvents).log;
    EXPECT_EQ(skipped, (Lines{"Header 0 1 96", "TrackStart 1 8 -1", "TrackEnd 1", "Progress 100", "FileEnd"}));
}

// The file has 22 + 1000 + 4 = 1026 bytes, so about five two-byte events share a percent and
// repeated reports would show.
TEST(ReaderFraming, ProgressReportsEachPercentOnceAndEndsWith100)
{
    Bytes events;
    for (int i = 0; i < 500; ++i)
        events.insert(events.end(), {0x00, 0xF8});
    Bytes file = OneTrack(events);
    Lines expected;
    int last = -1;
    // 14 bytes of header chunk and 8 of track tag and length.
    const size_t firstEvent = 22;
    // Recomputes the percentage at the start of each event. The last step, 1024, falls inside the
    // end of track, but it gives 99 like 1022 and adds no line.
    for (size_t at = firstEvent; at < file.size(); at += 2) {
        int percent = static_cast<int>(at * 100 / file.size());
        if (percent != last)
            expected.push_back("Progress " + std::to_string(last = percent));
    }
    expected.push_back("Progress 100");
    TempDir dir;
    std::string path = dir.File("p.mid");
    SmfBuilder::WriteFileBytes(path, file);
    RecordingReader reader(path.c_str());
    ASSERT_TRUE(reader.ReadFile());
    Lines progress;
    for (const std::string& line : reader.Texts())
        if (line.rfind("Progress", 0) == 0)
            progress.push_back(line);
    EXPECT_EQ(progress, expected);
    // A second read of the same reader reports them all again.
    reader.lines.clear();
    ASSERT_TRUE(reader.ReadFile());
    // The difference between all lines and those without Progress is the number of progress lines.
    // It would fall short if the last percentage were kept from the first read.
    EXPECT_EQ(reader.Texts().size() - reader.Texts({"Progress"}).size(), expected.size());
}

// A track holding one event whose data is size bytes, then clocks filling more than a window.
Bytes LongEventFile(const Bytes& prefix, size_t size)
{
    // The F7 is needed by the sysex cases, whose length is otherwise rejected; in a meta event it
    // is plain data.
    Bytes body(size, 0x55);
    body.back() = 0xF7;
    Bytes clocks;
    // 1200 bytes cannot all be in the buffer behind the long event, so the reader has to refill at
    // the right place to decode them.
    for (int i = 0; i < 600; ++i)
        clocks.insert(clocks.end(), {0x00, 0xF8});
    return OneTrack(Concat({prefix, body, clocks}));
}

// The limit depends on how an event is delivered: a sysex goes out as a range from 1024 bytes, a
// decoded text from 1025, generic meta from 1024. Raw meta counts type and length bytes as well: 1
// + 2 + 1021 = 1024 still fits, one more does not.
TEST(ReaderFraming, LongEventsArriveAsFileRanges)
{
    // A meta event has a type byte too, so its data starts one later. The raw form begins at the
    // type itself, two bytes before this offset.
    const int bodyAt = 22 + 4;  // after the delta, the status and a two-byte length
    struct Case {
        const char* name;
        Bytes prefix;  // delta, status and length
        size_t size;
        unsigned flags;
        std::string expected;
    } cases[] = {
        {"sysex 1023", {0x00, 0xF0, 0x87, 0x7F}, 1023, 0, "Sysex 1023"},
        {"sysex 1024", {0x00, 0xF0, 0x88, 0x00}, 1024, 0, "SysexInFile " + std::to_string(bodyAt) + " 1024"},
        {"sysex 1024, raw",
         {0x00, 0xF0, 0x88, 0x00},
         1024,
         RawSystem,
         "LongEventInFile 0xF0 " + std::to_string(bodyAt) + " 1024"},
        {"meta 1024 still fits", {0x00, 0xFF, 0x01, 0x88, 0x00}, 1024, 0, "Text 1 1024 text"},
        {"meta 1025",
         {0x00, 0xFF, 0x01, 0x88, 0x01},
         1025,
         0,
         "MetaInFile 0x01 " + std::to_string(bodyAt + 1) + " 1025"},
        {"generic meta 1024",
         {0x00, 0xFF, 0x01, 0x88, 0x00},
         1024,
         GenericMeta,
         "MetaInFile 0x01 " + std::to_string(bodyAt + 1) + " 1024"},
        {"raw meta, whole event too large",
         {0x00, 0xFF, 0x01, 0x87, 0x7E},
         1022,
         RawSystem,
         "LongEventInFile 0xFF " + std::to_string(bodyAt - 2) + " 1025"},
        {"raw meta that just fits", {0x00, 0xFF, 0x01, 0x87, 0x7D}, 1021, RawSystem, "Raw 0xFF 1024 01 87 7D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines log = ReadSmf(LongEventFile(c.prefix, c.size), c.flags, FramingLines()).log;
        ASSERT_GE(log.size(), 2u);
        // Compares the start alone, because a delivered body is followed by its bytes.
        EXPECT_EQ(log[0].substr(0, c.expected.size()), c.expected);
        // The line after the long event must be the first clock, which shows that reading resumed
        // exactly behind the data.
        EXPECT_EQ(log[1], c.flags & RawSystem ? "Raw 0xF8 0" : "Clock");
    }
    // With the whole file in the buffer the 1024-byte body fits.
    Lines whole = ReadSmf(LongEventFile({0x00, 0xF0, 0x88, 0x00}, 1024), 0, FramingLines(), MidiStream::WholeFile).log;
    EXPECT_EQ(whole.at(0).substr(0, 10), "Sysex 1024");
}

// Reads each range through the handle itself, moving it; the reader must not mind.
class RangeReader : public RecordingReader {
public:
    using RecordingReader::RecordingReader;
    void OnSysexInFile(FILE* file, int offset, unsigned length) override
    {
        // The base logs the call first; the seek and the read below then leave the handle at a
        // different position.
        RecordingReader::OnSysexInFile(file, offset, length);
        range.resize(length);
        std::fseek(file, offset, SEEK_SET);
        // Shrinks the buffer to what was actually read, so a short read fails the comparison
        // instead of leaving zeros.
        range.resize(std::fread(range.data(), 1, length, file));
    }
    Bytes range;
};

TEST(ReaderFraming, CallbackMayReadTheRangeThroughTheHandle)
{
    TempDir dir;
    std::string path = dir.File("r.mid");
    Bytes file = LongEventFile({0x00, 0xF0, 0x88, 0x00}, 1024);
    SmfBuilder::WriteFileBytes(path, file);
    RangeReader reader(path.c_str());
    ASSERT_TRUE(reader.ReadFile());
    // The body starts at 26: 22 bytes up to the first event, then delta, status and two length
    // bytes.
    EXPECT_EQ(reader.range, Bytes(file.begin() + 26, file.begin() + 26 + 1024));
    // The clock decodes correctly only if the reader goes back to its own position after the
    // callback.
    EXPECT_EQ(reader.Texts(FramingLines()).at(1), "Clock");
}

class StoppingReader : public RecordingReader {
public:
    using RecordingReader::RecordingReader;
    void OnHeader(int format, int tracks, int division) override
    {
        RecordingReader::OnHeader(format, tracks, division);
        // Assigns in both cases, so one reader object can serve the run that stops in the header
        // and the one that does not.
        abort = stopInHeader;
    }
    void OnNoteOn(int channel, int note, int velocity) override
    {
        RecordingReader::OnNoteOn(channel, note, velocity);
        // Set after logging, so the note that stops the reading is still in the log.
        abort = true;
    }
    bool stopInHeader = false;
};

TEST(ReaderFraming, AbortFromACallbackStopsReading)
{
    TempDir dir;
    std::string path = dir.File("s.mid");
    SmfBuilder::WriteFileBytes(path, OneTrack(Concat({kNote, {0x00, 0xF8}})));
    StoppingReader reader(path.c_str());
    // Stopping counts as failure even though no error is reported. The clock, TrackEnd and FileEnd
    // must not follow the note.
    EXPECT_FALSE(reader.ReadFile());
    EXPECT_EQ(reader.Texts({"Progress", "Delta"}), (Lines{"Header 0 1 96", "TrackStart 1 10 0", "NoteOn 0 60 64"}));
    reader.lines.clear();
    reader.stopInHeader = true;
    EXPECT_FALSE(reader.ReadHeader());
    // Each call starts again from the beginning of the file and clears the earlier stop, which is
    // why the header is logged twice.
    EXPECT_FALSE(reader.ReadFile());
    EXPECT_EQ(reader.Texts(), (Lines{"Header 0 1 96", "Header 0 1 96"}));
}

TEST(ReaderFraming, PrimitivesAtTheEndsOfTheFile)
{
    TempDir dir;
    std::string path = dir.File("p.bin");
    SmfBuilder::WriteFileBytes(path, {0x12, 0x34, 0x56, 0x78, 0x9A});
    RecordingReader reader(path.c_str());
    // Numbers are read with the high byte first: 12 34 is 0x1234. Together with Read24 this uses
    // up all five bytes.
    EXPECT_EQ(reader.Read16(), 0x1234u);
    EXPECT_EQ(reader.Read24(), 0x56789Au);
    EXPECT_EQ(reader.ReadByte(), -1);
    EXPECT_EQ(reader.Texts(), Lines{"error: unexpected end of file"});
    // Running into the end sets the same flag a callback uses to stop.
    EXPECT_TRUE(reader.abort);
    reader.Seek(-1);
    EXPECT_EQ(reader.position, 5);
    reader.Seek(1);
    // Four bytes remain from position 1. A skip that is too long or negative is refused without
    // moving, as the exact skip of 4 then shows.
    EXPECT_FALSE(reader.Skip(5));
    EXPECT_FALSE(reader.Skip(-1));
    EXPECT_TRUE(reader.Skip(4));
    EXPECT_EQ(reader.position, 5);
    reader.Seek(0);
    EXPECT_EQ(reader.Read32(), 0x12345678u);
    reader.lines.clear();
    // More than the window can hold is refused with a warning and a null result, not an error, so
    // a caller has to check the pointer.
    EXPECT_EQ(reader.Get(2000), nullptr);
    EXPECT_EQ(reader.Texts(), Lines{"warning: midi event larger than internal bufsize ignored"});
}

// Walks a track with its own loop, as a merging converter does: no framing, status carries over.
TEST(ReaderFraming, SubclassWalksATrackItself)
{
    TempDir dir;
    std::string path = dir.File("w.mid");
    SmfBuilder::WriteFileBytes(path, OneTrack({0x00, 0x90, 0x3C, 0x40, 0x05, 0x3E, 0x40, 0x00, 0xFF, 0x01, 0x00}));
    RecordingReader reader(path.c_str());
    const int first = 22;
    // The 11 bytes given plus 4 of end of track.
    const int end = first + 15;
    reader.Seek(first);
    Lines sizes;
    while (reader.position < end) {
        unsigned delta = reader.ReadVarLen();
        // ReadEvent returns the bytes it used without the delta. The second note takes 2 instead
        // of 3 because its status is carried over.
        sizes.push_back(std::to_string(delta) + ":" + std::to_string(reader.ReadEvent(end)));
    }
    EXPECT_EQ(sizes, (Lines{"0:3", "5:2", "0:3", "0:3"}));
    EXPECT_EQ(reader.Texts(), (Lines{"NoteOn 0 60 64", "NoteOn 0 62 64", "Text 1 0 text", "EndOfTrack"}));
    // Neither the text nor the end of track clears the status, so a subclass that switches between
    // tracks has to keep one for each.
    EXPECT_EQ(reader.RunningStatus(), 0x90);
}

}  // namespace
