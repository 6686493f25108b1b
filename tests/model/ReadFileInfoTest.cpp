// The inspection of whole files: counts per track and channel, the clocks, texts, reports with their
// offsets, further chunks, what a conversion would write, and the caps that bound its memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/model/FormatProbe.h"
#include "app/model/PianoRollGrid.h"
#include "app/model/ReadFileInfo.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"

namespace {

using namespace fixtures;

// Checks the inspection of complete files built byte by byte. Small helpers put together events,
// each a delta time followed by its bytes; SmfBuilder wraps them into tracks, and Inspect writes
// the result to disk and returns what ReadFileInfo finds, filling a piano roll if one is given.
// Many expected values are sums over those bytes and deltas, so a changed event also shifts the
// counts, ticks and offsets checked further down.
Bytes Meta(uint32_t delta, unsigned char type, const Bytes& data)
{
    return Concat({VarLen(delta), {0xFF, type}, VarLen(static_cast<uint32_t>(data.size())), data});
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The tempo is microseconds per quarter note in three bytes, highest first: 500000 becomes 07 A1
// 20. Bits above the 24th would be lost.
Bytes Tempo(uint32_t delta, uint32_t microseconds)
{
    return Meta(delta, 0x51,
                {static_cast<unsigned char>(microseconds >> 16), static_cast<unsigned char>(microseconds >> 8),
                 static_cast<unsigned char>(microseconds)});
}

// The denominator is given as a power of two, so 3 and 2 stand for 3/4.
Bytes TimeSignature(uint32_t delta, unsigned char numerator, unsigned char denominatorPower)
{
    return Meta(delta, 0x58, {numerator, denominatorPower, 24, 8});
}

// The message is copied as given. It may leave out its status byte, and then the event relies on
// running status from the one before it.
Bytes Channel(uint32_t delta, Bytes message)
{
    return Concat({VarLen(delta), message});
}

class ReadFileInfoTest : public testing::Test {
protected:
    // The file name is fixed, so a further call replaces the last file, and a test can probe the
    // same file again under song.mid.
    FileInfo Inspect(const Bytes& bytes, PianoRollGrid* roll = nullptr)
    {
        std::string path = m_dir.File("song.mid");
        SmfBuilder::WriteFileBytes(path, bytes);
        return ReadFileInfo(path, roll);
    }
    TempDir m_dir;
};

TEST_F(ReadFileInfoTest, CountsEachTrackAndChannelOfAFormat1File)
{
    // 480 ticks per quarter note: 3/4 from the start, 120 bpm for 960 ticks, then 60 bpm.
    SmfBuilder smf;
    // With -1 the builder fills in the real number of tracks, which comes back below as three
    // declared tracks.
    smf.Header(1, -1, 480)
        .Track(Concat({Meta(0, 0x03, Text("Tempo")), TimeSignature(0, 3, 2), Tempo(0, 500000), Tempo(960, 1000000),
                       EndOfTrack(480)}))
        .Track(Concat({Meta(0, 0x03, Text("Band")), Channel(0, {0xC0, 40}), Channel(0, {0xC0, 41}),
                       Channel(0, {0xC0, 40}), Channel(0, {0xC9, 0}), Channel(0, {0x90, 60, 100}),
                       Channel(0, {0x99, 36, 90}), Channel(0, {0x40, 0}),  // running status: a note-off
                       Channel(240, {0x80, 60, 0}), Channel(0, {0x90, 72, 1}), Channel(0, {0xB3, 7, 100}),
                       Channel(0, {0xE3, 0, 64}), EndOfTrack(3600)}))
        .Track(Concat({Meta(0, 0x03, Text("Second name")), Meta(0, 0x03, Text("Third name")), EndOfTrack()}));
    FileInfo result = Inspect(smf.Build());

    EXPECT_EQ(result.status, FileInfoStatus::Ok);
    EXPECT_EQ(result.format, 1);
    EXPECT_EQ(result.division, 480);
    EXPECT_EQ(result.declaredTracks, 3);
    EXPECT_EQ(result.tracksFound, 3);
    ASSERT_EQ(result.tracks.size(), 3u);

    const TrackInfo& tempo = result.tracks[0];
    EXPECT_EQ(tempo.name, "Tempo");
    // The name, the time signature, two tempos and the end of track: meta events count as events
    // too.
    EXPECT_EQ(tempo.events, 5u);
    EXPECT_EQ(tempo.endTicks, 1440u);
    // The offset is that of the track's chunk tag, right after the 14 bytes of the header chunk.
    EXPECT_EQ(tempo.offset, 14);
    EXPECT_TRUE(tempo.channels.empty());

    const TrackInfo& band = result.tracks[1];
    EXPECT_EQ(band.name, "Band");
    EXPECT_EQ(band.events, 13u);
    // Notes 60, 36 and 72 count. The running-status message 40 0 is a note-on with velocity 0,
    // which is a note-off, so it adds an event but no note.
    EXPECT_EQ(band.notes, 3u);
    EXPECT_EQ(band.endTicks, 3840u);
    ASSERT_EQ(band.channels.size(), 3u);  // sorted by channel
    EXPECT_EQ(band.channels[0].channel, 0);
    // Program 40 is sent twice but listed once, and the programs stand in the order of their first
    // use.
    EXPECT_EQ(band.channels[0].programs, (std::vector<unsigned char>{40, 41}));
    EXPECT_EQ(band.channels[0].notes, 2u);
    EXPECT_EQ(band.channels[0].lowNote, 60);
    EXPECT_EQ(band.channels[0].highNote, 72);
    EXPECT_EQ(band.channels[1].channel, 3);
    EXPECT_EQ(band.channels[1].messages, 2u);
    EXPECT_EQ(band.channels[1].notes, 0u);
    EXPECT_EQ(band.channels[2].channel, 9);
    EXPECT_EQ(band.channels[2].notes, 1u);
    // The program change, the note-on and its running-status note-off.
    EXPECT_EQ(band.channels[2].messages, 3u);

    EXPECT_EQ(result.tracks[2].name, "Second name");  // the first name counts
    EXPECT_EQ(result.notes, 3u);
    // The tracks of a format 1 file play together, so the longest one sets the length: 3840 ticks
    // against 1440 in the tempo track.
    EXPECT_EQ(result.durationTicks, 3840u);
    // 960 ticks at 0.5 s per quarter note, then 2880 at 1 s: 1 + 6 seconds.
    ASSERT_TRUE(result.durationSeconds);
    EXPECT_DOUBLE_EQ(*result.durationSeconds, 7.0);
    // 3840 ticks of 3/4 with 1440 ticks a bar: 2 bars and 2 beats.
    ASSERT_TRUE(result.durationBars);
    EXPECT_EQ(result.durationBars->bars, 2u);
    EXPECT_EQ(result.durationBars->beats, 2u);

    ASSERT_EQ(result.tempoMap.size(), 3u);
    EXPECT_EQ(result.tempoMap[0].kind, TempoMapEntry::TimeSignature);
    EXPECT_EQ(result.tempoMap[0].numerator, 3);
    EXPECT_EQ(result.tempoMap[0].denominator, 4);
    // Entry 1 is the tempo at tick 0, so entry 2 is the change after 960 ticks, which is two
    // quarter notes at half a second: 1.0.
    EXPECT_EQ(result.tempoMap[2].tick, 960u);
    EXPECT_EQ(result.tempoMap[2].tempo, 1000000u);
    EXPECT_DOUBLE_EQ(result.tempoMap[2].seconds.value_or(-1), 1.0);
    EXPECT_EQ(result.usedChannels.to_ulong(), (1u << 0) | (1u << 3) | (1u << 9));
    // Only the second track sends channel messages, so no two tracks can differ.
    EXPECT_EQ(result.conflictCount, 0u);
}

TEST_F(ReadFileInfoTest, TimesEachSongOfAFormat2FileByItsOwnTempo)
{
    SmfBuilder smf;
    smf.Header(2, -1, 96)
        .Track(Concat({Tempo(0, 250000), Note(0, 60), EndOfTrack(96)}))  // 192 ticks at 0.25 s a quarter
        .Track(Concat({Note(1, 62), EndOfTrack(192)}));                  // 288 ticks at the default 0.5 s
    FileInfo result = Inspect(smf.Build());
    ASSERT_EQ(result.tracks.size(), 2u);
    EXPECT_DOUBLE_EQ(result.tracks[0].seconds.value_or(-1), 0.5);
    EXPECT_DOUBLE_EQ(result.tracks[1].seconds.value_or(-1), 1.5);
    // The length is 1.5 and not the sum of both songs, 2.0. ProbeFile differs here: it adds the
    // songs of a format 2 file together.
    EXPECT_DOUBLE_EQ(result.durationSeconds.value_or(-1), 1.5);
    EXPECT_EQ(result.durationTicks, 288u);
    ASSERT_TRUE(result.durationBars);
    EXPECT_EQ(result.durationBars->bars, 0u);
    // 288 ticks are three quarter notes, which is less than one bar of the default 4/4.
    EXPECT_EQ(result.durationBars->beats, 3u);
    // Each song's tempo is timed on its own clock.
    ASSERT_EQ(result.tempoMap.size(), 1u);
    EXPECT_DOUBLE_EQ(result.tempoMap[0].seconds.value_or(-1), 0.0);
}

TEST_F(ReadFileInfoTest, CountsNoQuarterNotesUnderAnSmpteDivision)
{
    SmfBuilder smf;
    smf.Header(0, -1, 0xE728).Track(Concat({Note(0, 60), EndOfTrack()}));  // 25 frames, 40 ticks each
    FileInfo result = Inspect(smf.Build());
    EXPECT_TRUE(result.IsSmpte());
    // The high byte E7 is -25 as a signed byte, and the low byte 28 is 40 in decimal.
    EXPECT_EQ(result.SmpteFrames(), 25);
    EXPECT_EQ(result.TicksPerFrame(), 40);
    EXPECT_FALSE(result.durationSeconds);
    EXPECT_FALSE(result.durationBars);
    // Ticks need no quarter note, so the length in ticks is known even where seconds and bars are
    // not.
    EXPECT_EQ(result.durationTicks, 96u);
}

TEST_F(ReadFileInfoTest, SortsTextsByKindAndCutsLongOnes)
{
    // The long text lies beyond the reader's window: it is read through the handle, and the events
    // after it are still read in place.
    std::string longText(3000, 'x');
    SmfBuilder smf;
    // The meta type alone decides which list a text goes to; 0x0C has no list of its own and lands
    // among the other texts. The key signature FD 01 is three flats and minor.
    smf.Header(0, -1, 96).Track(
        Concat({Meta(0, 0x02, Text("(c) us")), Meta(0, 0x01, Text(longText)), Meta(0, 0x05, Text("la")),
                Meta(0, 0x05, Text("lu")), Meta(0, 0x06, Text("Verse")), Meta(0, 0x07, Text("cue")),
                Meta(0, 0x04, Text("Piano")), Meta(0, 0x0C, Text("other")), Meta(0, 0x59, {0xFD, 1}), Note(0, 60),
                EndOfTrack()}));
    FileInfo result = Inspect(smf.Build());
    ASSERT_EQ(result.status, FileInfoStatus::Ok);
    EXPECT_EQ(result.copyrights.first, std::vector<std::string>{"(c) us"});
    ASSERT_EQ(result.texts.first.size(), 1u);
    EXPECT_EQ(result.texts.first[0], std::string(FileInfo::kTextBytes, 'x'));
    EXPECT_EQ(result.lyrics.count, 2u);
    EXPECT_EQ(result.lyrics.first, (std::vector<std::string>{"la", "lu"}));
    EXPECT_EQ(result.markers.first, std::vector<std::string>{"Verse"});
    EXPECT_EQ(result.cuePoints.first, std::vector<std::string>{"cue"});
    EXPECT_EQ(result.instruments.first, std::vector<std::string>{"Piano"});
    EXPECT_EQ(result.otherTexts.first, std::vector<std::string>{"other"});
    EXPECT_EQ(result.keySignatures.first, std::vector<std::string>{"C minor"});
    EXPECT_EQ(result.tracks[0].notes, 1u);
    // Nine meta events, note-on, note-off and the end of track. The long text is cut only in what
    // is kept, so the reader still finds the events behind it.
    EXPECT_EQ(result.tracks[0].events, 12u);
}

// One file and the full report expected for it. Each warning is a message with its offset, and
// errorOffset is compared only when error is set.
struct ReportCase {
    const char* name;
    Bytes bytes;
    FileInfoStatus status;
    const char* error;  // null: none
    long long errorOffset;
    std::vector<std::pair<std::string, long long>> warnings;
};

std::vector<ReportCase> ReportCases()
{
    Bytes format1 = Format1().Build();
    Bytes spoiled = format1;
    // 14 + 8 + 7 + 4 = 33: the file header, the track's chunk header, the tempo event and the end
    // of track. Should the fixture's first track change, this sum has to change with it.
    const size_t secondTrack = 14 + 8 + 7 + 4;  // header, tempo track chunk
    spoiled[secondTrack] = 'X';
    // Track data begin at 22 and the note takes 8 bytes, so the delta of the bad event is at 30
    // and F4 at 31, the expected 22 + 9.
    Bytes illegal = SmfBuilder().Header(0, -1, 96).Track(Concat({Note(0, 60), {0x00, 0xF4}, EndOfTrack()})).Build();
    // The warning's offset 23 is the status byte of the event, not the data byte C0 behind it.
    Bytes badNote = SmfBuilder().Header(0, -1, 96).Track(Concat({{0x00, 0x90, 0xC0, 0x40}, EndOfTrack()})).Build();
    // The warning points at 23, the FF of the end of track, although the four spare bytes only
    // begin at 26.
    Bytes garbage = SmfBuilder().Header(0, -1, 96).Track(Concat({EndOfTrack(), {0x00, 0xFF, 0x01, 0x00}})).Build();
    Bytes twoTracks = SmfBuilder().Header(0, -1, 96).Track(EndOfTrack()).Track(EndOfTrack()).Build();
    Bytes format3 = format1;
    format3[9] = 3;
    Bytes longHeader = format1;
    // Byte 4 is the highest byte of the length, so 6 becomes 0x40000006. The error offset is then
    // the file size, not the position the length claims.
    longHeader[4] = 0x40;  // a header length that points far past the end of the file
    return {
        {"a valid file", format1, FileInfoStatus::Ok, nullptr, 0, {}},
        {"text", Text("no music\n"), FileInfoStatus::NotMidi, "missing midi header MThd", 0, {}},
        {"format 3", format3, FileInfoStatus::NotMidi, "invalid midi version", 0, {}},
        {"cut short",
         CutShortFormat1(),
         FileInfoStatus::Damaged,
         "unexpected end of file",
         static_cast<long long>(format1.size()) - 3,
         {}},  // where the end of track was
        {"second track tag spoiled",
         spoiled,
         FileInfoStatus::Damaged,
         "missing midi track MTrk",
         static_cast<long long>(secondTrack),
         {}},
        {"header length past the end",
         longHeader,
         FileInfoStatus::Damaged,
         "missing midi track MTrk",
         static_cast<long long>(longHeader.size()),
         {}},
        {"undefined status F4", illegal, FileInfoStatus::Damaged, "unexpected command byte F4", 22 + 9, {}},
        {"note above 127", badNote, FileInfoStatus::Ok, nullptr, 0, {{"invalid note value used", 23}}},
        {"bytes after the end of track",
         garbage,
         FileInfoStatus::Ok,
         nullptr,
         0,
         {{"4 bytes garbage at end of track 1", 23}}},
        {"format 0 over two tracks", twoTracks, FileInfoStatus::Ok, nullptr, 0, {{"wrong midi type", 0}}},
    };
}

TEST_F(ReadFileInfoTest, ReportsTheErrorAndEachWarningWithItsOffset)
{
    for (const ReportCase& test : ReportCases()) {
        SCOPED_TRACE(test.name);
        FileInfo result = Inspect(test.bytes);
        EXPECT_EQ(result.status, test.status);
        if (test.error) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->message, test.error);
            EXPECT_EQ(result.error->offset, test.errorOffset);
        } else {
            EXPECT_FALSE(result.error);
        }
        std::vector<std::pair<std::string, long long>> warnings;
        // A warning without an offset turns into -1, which equals none of the expected offsets and
        // so fails the comparison.
        for (const ReaderReport& warning : result.warnings)
            warnings.emplace_back(warning.message, warning.offset.value_or(-1));
        EXPECT_EQ(warnings, test.warnings);
        // Nothing may be reported about the content of a file without a usable header: the format
        // stays unset, not 0.
        if (test.status == FileInfoStatus::NotMidi) {
            EXPECT_FALSE(result.format);
            EXPECT_TRUE(result.tracks.empty());
        }
    }
}

TEST_F(ReadFileInfoTest, KeepsTheTracksReadBeforeTheDamage)
{
    FileInfo result = Inspect(CutShortFormat1());
    ASSERT_EQ(result.tracks.size(), 3u);
    EXPECT_TRUE(result.tracks[1].complete);
    // The track in which the reading stopped is kept with the note counted so far, and only its
    // complete flag tells it from the others.
    EXPECT_FALSE(result.tracks[2].complete);
    EXPECT_EQ(result.tracks[2].notes, 1u);
    EXPECT_EQ(result.tracksFound, 3);
}

TEST_F(ReadFileInfoTest, GivesNoOffsetForAPathThatDoesNotOpenAsAFile)
{
    FileInfo result = ReadFileInfo(m_dir.File("missing.mid"));
    EXPECT_EQ(result.status, FileInfoStatus::NotMidi);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->message, "cannot open the file: No such file or directory");
    // No byte was read, so there is no position to give; an offset of 0 would wrongly point at the
    // start of the file.
    EXPECT_FALSE(result.error->offset);

    // On POSIX systems a folder can be opened for reading and fails only when it is read, so it is
    // a case apart from the missing file, yet it has to give the same kind of message.
    FileInfo folder = ReadFileInfo(m_dir.Path());
    EXPECT_EQ(folder.status, FileInfoStatus::NotMidi);
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->message, "cannot open the file: Is a directory");
}

TEST_F(ReadFileInfoTest, FindsAWrapperBeforeTheHeader)
{
    Bytes smf = SmfBuilder().Header(0, 1, 96).Track(Concat({Note(0, 60), EndOfTrack()})).Build();
    // Tag, length, RMIDdata and length make 4 + 4 + 8 + 4 = 20 bytes before the header. Both
    // lengths are 0 here, so the header has to be found without relying on them.
    Bytes riff = Concat({Text("RIFF"), {0, 0, 0, 0}, Text("RMIDdata"), {0, 0, 0, 0}, smf});
    FileInfo result = Inspect(riff);
    EXPECT_EQ(result.status, FileInfoStatus::Ok);
    EXPECT_EQ(result.headerOffset, 20);
    EXPECT_EQ(result.leadingTag, "RIFF");
}

// A writer fills in the track count and the track lengths last: a write cut off before reads
// cleanly as fewer or emptier tracks. The inspection calls such a file damaged, as the list's full
// check calls it an error.
TEST_F(ReadFileInfoTest, TellsAFileWhoseWritingNeverFinished)
{
    const Bytes first = Concat({Note(0, 60), EndOfTrack()});
    // The note takes 8 bytes and the end of track 4, so the uncounted chunk begins at 14 + 8 + 12
    // = 34.
    const long long afterFirst = 14 + 8 + static_cast<long long>(first.size());
    const struct {
        const char* name;
        Bytes bytes;
        const char* error;  // null: read as finished
        long long offset;
        int tracksFound;
    } cases[] = {
        {"a track the header does not count", SmfBuilder().Header(0, 1, 96).Track(first).Track(EndOfTrack()).Build(),
         "unfinished file: a track chunk follows the last one the header counts", afterFirst, 2},
        {"events in a track of length 0", SmfBuilder().Header(0, 1, 96).Track(first, 0).Build(),
         "unfinished file: data follow a track of length 0", 14 + 8, 1},
        {"a finished file", SmfBuilder().Header(1, -1, 96).Track(first).Track(EndOfTrack()).Build(), nullptr, 0, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FileInfo result = Inspect(test.bytes);
        // Chunks are counted as they are found: the first case gives 2 although its header says 1.
        EXPECT_EQ(result.tracksFound, test.tracksFound);
        // Probes the file that Inspect has just written, so the full check and the inspection have
        // to agree on each case.
        EXPECT_EQ(ProbeFormat(m_dir.File("song.mid"), true) == kFormatError, test.error != nullptr);
        if (!test.error) {
            EXPECT_EQ(result.status, FileInfoStatus::Ok);
            EXPECT_FALSE(result.error);
            continue;
        }
        EXPECT_EQ(result.status, FileInfoStatus::Damaged);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->message, test.error);
        EXPECT_EQ(result.error->offset, test.offset);
    }
}

TEST_F(ReadFileInfoTest, TellsTracksThatSetASharedChannelDifferently)
{
    // Both tracks set controller 7 on channel 0, and the argument decides whether the values
    // match. Controller 7 on channel 1 is set by the second track alone, so it must not count as a
    // conflict.
    auto file = [](unsigned char secondVolume) {
        return SmfBuilder()
            .Header(1, -1, 96)
            .Track(Concat({Channel(0, {0xB0, 7, 100}), Note(0, 60), EndOfTrack()}))
            .Track(Concat({Channel(0, {0xB0, 7, secondVolume}), Channel(0, {0xB1, 7, 20}), Note(0, 62), EndOfTrack()}))
            .Build();
    };
    FileInfo same = Inspect(file(100));
    EXPECT_EQ(same.conflictCount, 0u);
    FileInfo differing = Inspect(file(50));
    ASSERT_EQ(differing.conflictCount, 1u);
    EXPECT_EQ(differing.conflicts[0].channel, 0);
    // Tracks are numbered from 1 here, while the channel counts from 0.
    EXPECT_EQ(differing.conflicts[0].firstTrack, 1);
    EXPECT_EQ(differing.conflicts[0].secondTrack, 2);
    EXPECT_EQ(differing.conflicts[0].setting, "controller 7");
}

// Each kind of setting under its own name, in the order the second track sets them, and only the
// first kConflictsKept of them kept while all are counted.
TEST_F(ReadFileInfoTest, NamesEachKindOfConflictAndKeepsTheFirstOnes)
{
    // Each call sets the same 24 things, four single kinds and controllers 20 to 39, all to one
    // value. Values 1 and 2 therefore make each of them differ.
    auto track = [](unsigned char value) {
        Bytes events = Concat({Channel(0, {0xA0, 5, value}), Channel(0, {0xC0, value}), Channel(0, {0xD0, value}),
                               Channel(0, {0xE0, 0, value})});
        for (unsigned char controller = 20; controller < 40; ++controller)
            events = Concat({events, Channel(0, {0xB0, controller, value})});
        return Concat({events, EndOfTrack()});
    };
    FileInfo result = Inspect(SmfBuilder().Header(1, -1, 96).Track(track(1)).Track(track(2)).Build());
    EXPECT_EQ(result.conflictCount, 24u);
    ASSERT_EQ(result.conflicts.size(), FileInfo::kConflictsKept);
    const char* firstNames[] = {"poly pressure of note 5", "program", "channel pressure", "pitch bend",
                                "controller 20"};
    for (size_t index = 0; index < std::size(firstNames); ++index)
        EXPECT_EQ(result.conflicts[index].setting, firstNames[index]);
    // The four single kinds come first and controllers 20 to 31 follow, so 16 conflicts are kept
    // and the last eight are only counted.
    EXPECT_EQ(result.conflicts.back().setting, "controller 31");
    EXPECT_EQ(result.conflicts.back().firstTrack, 1);
    EXPECT_EQ(result.conflicts.back().secondTrack, 2);
}

TEST_F(ReadFileInfoTest, KeepsOnlyTheFirstOfManyReportsTextsAndTempoChanges)
{
    Bytes events;
    const size_t many = 3000;
    // One round gives exactly one warning, one lyric and one tempo event, so each of the three
    // counts must equal the number of rounds. The tempo's delta of 1 puts each change on a tick of
    // its own.
    const Bytes round = Concat({{0x00, 0x90, 0xC0, 0x40}, Meta(0, 0x05, Text("la")), Tempo(1, 500000)});
    for (size_t i = 0; i < many; ++i)
        events.insert(events.end(), round.begin(), round.end());
    FileInfo result = Inspect(SmfBuilder().Header(0, -1, 96).Track(Concat({events, EndOfTrack()})).Build());
    EXPECT_EQ(result.warningCount, many);
    // The caps limit only what is stored. The counts go on, so a reader of the result can tell
    // that something was left out.
    EXPECT_EQ(result.warnings.size(), FileInfo::kWarningsKept);
    EXPECT_EQ(result.lyrics.count, many);
    EXPECT_EQ(result.lyrics.first.size(), FileInfo::kTextsKept);
    EXPECT_EQ(result.tempoMapCount, many);
    EXPECT_EQ(result.tempoMap.size(), FileInfo::kTempoMapKept);
}

TEST_F(ReadFileInfoTest, DrawsNotesAndMarksIntoThePianoRoll)
{
    SmfBuilder smf;
    smf.Header(2, -1, 96)
        .Track(Concat({Note(0, 60), Tempo(0, 400000), Channel(0, {0x91, 40, 80}), EndOfTrack(96)}))  // 40 never ends
        .Track(Concat({Note(2, 70, 10), EndOfTrack()}));
    PianoRollGrid roll;
    FileInfo result = Inspect(smf.Build(), &roll);
    ASSERT_EQ(result.status, FileInfoStatus::Ok);
    // 298 ticks in all still fit at one tick a column, so the columns below can be read as ticks.
    EXPECT_EQ(roll.TicksPerColumn(), 1u);
    // The first song ends at 96 + 96 = 192. The second adds its 10 ticks of delay and a note of
    // 96.
    EXPECT_EQ(roll.EndTick(), 192u + 106u);  // the songs one after the other
    EXPECT_EQ(roll.Cell(0, 60), 1u << 0);
    EXPECT_EQ(roll.Cell(95, 60), 1u << 0);
    // The note ends at tick 96, and that tick no longer belongs to it.
    EXPECT_EQ(roll.Cell(96, 60), 0u);
    EXPECT_EQ(roll.Cell(191, 40), 1u << 1);  // sounds to the end of its song
    // The second song is drawn from tick 192 on, so its note at tick 10 lands in column 202.
    EXPECT_EQ(roll.Cell(192 + 10, 70), 1u << 2);
    EXPECT_EQ(roll.Marks(96), PianoRollGrid::kTempoMark);
    EXPECT_EQ(roll.Marks(192), PianoRollGrid::kSongMark);
    EXPECT_EQ(roll.LowPitch(), 40);
    EXPECT_EQ(roll.HighPitch(), 70);
}

TEST_F(ReadFileInfoTest, MarksWhereTheReadOfADamagedFileStopped)
{
    const Bytes whole = Format1().Build();
    // The third track stops after its note-on at tick 10, while the second runs to tick 96.
    const Bytes cutInANote(whole.begin(), whole.end() - 8);
    Bytes thirdTagSpoiled = whole;
    const Bytes tag = Text("MTrk");
    // Starting one byte past a match makes the search move on to the next tag: the inner search
    // finds the first, the outer the second, and the line after it the third.
    auto third = std::search(std::search(thirdTagSpoiled.begin(), thirdTagSpoiled.end(), tag.begin(), tag.end()) + 1,
                             thirdTagSpoiled.end(), tag.begin(), tag.end());
    third = std::search(third + 1, thirdTagSpoiled.end(), tag.begin(), tag.end());
    *third = 'X';
    const struct {
        const char* name;
        Bytes bytes;
        int column;
    } cases[] = {
        {"in the track it cut short", cutInANote, 10},
        {"after all that was read", thirdTagSpoiled, 95},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        PianoRollGrid roll;
        ASSERT_EQ(Inspect(test.bytes, &roll).status, FileInfoStatus::Damaged);
        EXPECT_EQ(roll.EndTick(), 96u);
        // Comparing the two conditions in each column requires the damage mark in the expected
        // place and also rules it out everywhere else.
        for (int column = 0; column < roll.UsedColumns(); ++column)
            EXPECT_EQ(roll.Marks(column) == PianoRollGrid::kDamageMark, column == test.column) << column;
    }
}

}  // namespace
