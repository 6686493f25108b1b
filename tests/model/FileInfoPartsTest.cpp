// The parts of the inspection: the clock, the piano-roll grid, the text reading of MIDI bytes, the
// General MIDI names and the readable report.
#include <gtest/gtest.h>

#include <set>

#include "app/model/FileInfoText.h"
#include "app/model/GeneralMidi.h"
#include "app/model/MidiClock.h"
#include "app/model/MidiText.h"
#include "app/model/PianoRollGrid.h"

namespace {

// Checks the building blocks of the file inspection one at a time, without reading a file.
// MidiClock turns ticks into seconds and bars, PianoRollGrid gathers notes and marks into columns
// that widen as the ticks grow, and the remaining functions turn bytes, numbers and a filled-in
// FileInfo into text. The clock and grid tests build up state step by step, so the order of their
// calls matters.
TEST(MidiClock, AddsTheSecondsOfEachTempoSegment)
{
    MidiClock clock(480);
    EXPECT_DOUBLE_EQ(*clock.SecondsAt(480), 0.5);  // the default tempo
    clock.SetTempo(480, 1000000);
    clock.SetTempo(1440, 250000);
    // Half a second for the first 480 ticks, then 960 ticks at one second per quarter note: 0.5 +
    // 2 = 2.5. The next 480 ticks at a quarter of a second add 0.25.
    EXPECT_DOUBLE_EQ(*clock.SecondsAt(1440), 2.5);
    EXPECT_DOUBLE_EQ(*clock.SecondsAt(1920), 2.75);
}

TEST(MidiClock, ClosesABarWhereTheSignatureChanges)
{
    MidiClock clock(96);
    // Nine quarter notes in the default 4/4 are two full bars and one beat.
    EXPECT_EQ(clock.BarsAt(96 * 9)->bars, 2u);  // 4/4
    EXPECT_EQ(clock.BarsAt(96 * 9)->beats, 1u);
    clock.SetTimeSignature(96 * 6, 6, 8);  // within the second bar: that bar ends here
    clock.SetTimeSignature(96 * 6, 0, 8);  // no signature: ignored
    // 6/8: 288 ticks a bar, 48 an eighth note.
    BarsBeats bars = *clock.BarsAt(96 * 6 + 288 + 100);
    // Tick 576 closes the second bar after only two beats. The next 288 ticks are the third bar,
    // and the last 100 hold two eighth notes of 48 ticks, with 4 left over.
    EXPECT_EQ(bars.bars, 3u);
    EXPECT_EQ(bars.beats, 2u);
}

TEST(MidiClock, CountsNothingWithoutQuarterNotes)
{
    // Zero gives no length for a quarter note, and 0xE728 has its top bit set, which marks an
    // SMPTE division. Seconds and bars are then absent, not zero.
    for (int division : {0, 0xE728}) {
        MidiClock clock(division);
        clock.SetTempo(10, 400000);
        EXPECT_FALSE(clock.SecondsAt(100));
        EXPECT_FALSE(clock.BarsAt(100));
    }
}

TEST(PianoRollGrid, WidensItsColumnsAndKeepsEveryNote)
{
    PianoRollGrid grid;
    grid.AddNote(0, 60, 0, 10);
    grid.AddMark(500, PianoRollGrid::kTempoMark);
    grid.AddNote(3, 61, 1500, 1600);  // past 1024 ticks: two ticks a column
    EXPECT_EQ(grid.TicksPerColumn(), 2u);
    EXPECT_EQ(grid.Cell(0, 60), 1u);
    // At two ticks a column the note from 0 to 10 fills columns 0 to 4. The end tick is exclusive,
    // so column 5 stays empty.
    EXPECT_EQ(grid.Cell(4, 60), 1u);
    EXPECT_EQ(grid.Cell(5, 60), 0u);
    EXPECT_EQ(grid.Marks(250), PianoRollGrid::kTempoMark);
    // A cell is a bit set of channels, so channel 3 shows as 1 << 3. Ticks 1500 to 1599 fall into
    // columns 750 to 799.
    EXPECT_EQ(grid.Cell(750, 61), 1u << 3);
    EXPECT_EQ(grid.Cell(799, 61), 1u << 3);
    EXPECT_EQ(grid.UsedColumns(), 800);

    grid.AddNote(1, 60, uint64_t{1} << 40, (uint64_t{1} << 40) + 1);  // an hour-long pause and more
    // The columns have to widen until the whole grid reaches the new note, and the notes already
    // drawn are merged, not dropped.
    EXPECT_GE(grid.TicksPerColumn() * PianoRollGrid::kColumns, uint64_t{1} << 40);
    EXPECT_EQ(grid.Cell(0, 60), 1u);  // merged into the first column, still there
    EXPECT_EQ(grid.Cell(grid.UsedColumns() - 1, 60), 1u << 1);
    EXPECT_EQ(grid.LowPitch(), 60);
    EXPECT_EQ(grid.HighPitch(), 61);

    grid.AddNote(0, 128, 0, 1);  // not a pitch
    grid.AddNote(16, 60, 0, 1);  // not a channel
    EXPECT_EQ(grid.HighPitch(), 61);
}

TEST(MidiText, KeepsValidUtf8AndReadsEveryOtherByteAsLatin1)
{
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\xFF\x80", "\xC3\xBF\xC2\x80"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // overlong
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // above U+10FFFF
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                          // cut short
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // A Latin-1 byte from 0x80 up becomes two UTF-8 bytes: E9 gives C3 A9. Overlong forms,
    // surrogates and cut sequences are converted byte by byte in this way.
    for (const auto& test : cases)
        EXPECT_EQ(MidiTextToUtf8(test.bytes), test.utf8) << test.bytes;
}

TEST(GeneralMidi, NamesEveryProgramOnceAndThePercussionKits)
{
    std::set<std::string> names;
    for (int program = 0; program < 128; ++program) {
        std::string name = GeneralMidiInstrument(program);
        EXPECT_FALSE(name.empty()) << program;
        names.insert(name);
    }
    // The set drops duplicates, so 128 entries prove that no two programs share a name.
    EXPECT_EQ(names.size(), 128u);
    EXPECT_STREQ(GeneralMidiInstrument(0), "Acoustic Grand Piano");
    EXPECT_STREQ(GeneralMidiInstrument(40), "Violin");
    EXPECT_STREQ(GeneralMidiInstrument(127), "Gunshot");
    EXPECT_STREQ(GeneralMidiInstrument(128), "");
    EXPECT_EQ(ProgramName(0, 73), "Flute");
    EXPECT_EQ(ProgramName(kPercussionChannel, 0), "percussion kit 1");
    EXPECT_EQ(KeySignatureName(0, 0), "C major");
    EXPECT_EQ(KeySignatureName(-7, 0), "Cb major");
    // The first argument counts sharps, or flats when negative, and the second is 1 for minor.
    // Seven is the limit, so 8 gives an empty name.
    EXPECT_EQ(KeySignatureName(3, 1), "F# minor");
    EXPECT_EQ(KeySignatureName(8, 0), "");
}

TEST(FileInfoText, WritesTimesNotesAndTextsForReading)
{
    EXPECT_EQ(FormatSeconds(0), "0:00.000");
    EXPECT_EQ(FormatSeconds(125.3), "2:05.300");
    // Rounding to milliseconds has to carry into the minutes; otherwise this would read 0:60.000.
    EXPECT_EQ(FormatSeconds(59.9996), "1:00.000");
    EXPECT_EQ(FormatSeconds(3725.25), "1:02:05.250");
    EXPECT_EQ(NoteName(60), "C4");
    EXPECT_EQ(NoteName(0), "C-1");
    // The octave is the note divided by 12, less one: 127 gives 10 - 1 = 9, and the remainder 7 is
    // G.
    EXPECT_EQ(NoteName(127), "G9");
    EXPECT_EQ(NoteName(128), "");
    EXPECT_EQ(QuotedText("say \"hi\"\\\n\t\x1B[2J\x7F caf\xE9"),
              "\"say \\\"hi\\\"\\\\\\n\\t\\x1B[2J\\x7F caf\xC3\xA9\"");
}

TEST(FileInfoText, PreviewsWhatEachConversionWrites)
{
    FileInfo format0;
    format0.status = FileInfoStatus::Ok;
    format0.format = 0;
    format0.usedChannels.set(0).set(9);
    // Channels are stored from 0 and shown from 1, so bits 0 and 9 read as 1 and 10. Two channels
    // and the tempo track make three tracks.
    EXPECT_EQ(ConversionPreview(format0), "to format 1: 3 tracks, a tempo track and one for each of channels 1, 10");

    FileInfo format1 = format0;
    format1.format = 1;
    EXPECT_EQ(ConversionPreview(format1),
              "to format 0: no shared channel is set differently by two tracks; the exact merge adds nothing");
    format1.conflicts.push_back({2, 1, 3, "program"});
    // The text takes its number from the full count, not from the single conflict kept in the
    // list. The stored channel 2 is shown as 3, while track numbers are shown as they are.
    format1.conflictCount = 4;
    EXPECT_EQ(ConversionPreview(format1),
              "to format 0: 4 settings of shared channels differ between tracks (first: "
              "channel 3, program, tracks 1 and 3); the exact merge re-sends them before notes");

    FileInfo format2 = format0;
    format2.format = 2;
    format2.tracks.resize(3);
    EXPECT_EQ(ConversionPreview(format2), "to format 0: 3 song files");

    format2.status = FileInfoStatus::Damaged;
    EXPECT_EQ(ConversionPreview(format2), "");
}

}  // namespace
