// songsplt: one format 0 file per song with the fixed tempo first; names, progress and reports;
// partial outputs that stay well formed; results of 1 for every run that did not write all its
// outputs. Refused sources: RefusedSourceTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "tests/converters/EventBytes.h"
#include "tests/converters/SmfChunks.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

// Three songs; the second sets its own tempo at delta 0.
const std::vector<Bytes> kSongs = {
    Concat({Event(0, {0xC0, 0x05}), Event(0, {0x90, 0x3C, 0x64}), Event(96, {0x80, 0x3C, 0x40}), EndOfTrack(24)}),
    Concat({Event(0, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}), Event(48, {0x91, 0x40, 0x64}), EndOfTrack(48)}),
    Concat({Event(0, {0xFF, 0x03, 0x01, 'c'}), EndOfTrack(0)}),
};

// An output as it should be: format 0, one track, the fixed tempo, then the song's own events.
Bytes SongFile(const Bytes& song)
{
    return SmfBuilder().Header(0, 1, 96).Track(Concat({Event(0, kTempoEvent), song})).Build();
}

}  // namespace

TEST(SongSplitTest, OneFileForEachSongWithTheFixedTempoFirst)
{
    TempDir dir;
    dir.Enter();
    SmfBuilder::WriteFileBytes("in.mid", FormatTwo(kSongs));

    ToolRun run = RunTool(songsplt_main, {"songsplt", "-q", "-prefix", "song", "in.mid"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "writing song1.mid\nwriting song2.mid\nwriting song3.mid\n");
    for (size_t song = 0; song < kSongs.size(); ++song)
        EXPECT_EQ(SmfBuilder::ReadFileBytes("song" + std::to_string(song + 1) + ".mid"), SongFile(kSongs[song]))
            << song;
    EXPECT_FALSE(std::filesystem::exists("song4.mid"));
}

TEST(SongSplitTest, WithoutOptionsTheOutputsAreOutNumberedAndTheProgressIsShown)
{
    TempDir dir;
    dir.Enter();
    SmfBuilder::WriteFileBytes("in.mid", FormatTwo({kSongs[0], kSongs[2]}));

    ToolRun run = RunTool(songsplt_main, {"songsplt", "in.mid"});
    EXPECT_EQ(run.result, 0);
    EXPECT_NE(run.err.find("writing out1.mid\n"), std::string::npos);
    EXPECT_NE(run.err.find("writing out2.mid\n"), std::string::npos);
    EXPECT_NE(run.err.find("\n40 %\r"), std::string::npos) << run.err;  // the first event of song 1
    EXPECT_NE(run.err.find("100%\r"), std::string::npos) << run.err;
    EXPECT_EQ(SmfBuilder::ReadFileBytes("out1.mid"), SongFile(kSongs[0]));
    EXPECT_EQ(SmfBuilder::ReadFileBytes("out2.mid"), SongFile(kSongs[2]));
}

// Nothing of a song is lost: the meta events and resets that have callbacks of their own are
// written back too, as is a pitch-bend-range sequence.
TEST(SongSplitTest, EveryKindOfEventReachesTheOutput)
{
    TempDir dir;
    dir.Enter();
    Bytes song = Concat({
        Event(0, {0xFF, 0x00, 0x02, 0x00, 0x07}),                                            // sequence number
        Event(0, {0xFF, 0x20, 0x01, 0x03}),                                                  // channel prefix
        Event(0, {0xFF, 0x21, 0x01, 0x01}),                                                  // port prefix
        Event(0, {0xFF, 0x54, 0x05, 0x61, 0x00, 0x00, 0x00, 0x00}),                          // SMPTE offset
        Event(0, {0xFF, 0x59, 0x02, 0xFD, 0x01}),                                            // key signature
        Event(0, {0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}),                                // time signature
        Event(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),                                // GM system on
        Event(0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}),  // GS reset
        Event(0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7}),  // GS exit
        Event(0, {0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}),              // XG system on
        Event(0, {0xF0, 0x03, 0x43, 0x12, 0xF7}),                                            // other sysex
        Event(0, {0xB0, 0x65, 0x00}),
        Event(0, {0xB0, 0x64, 0x00}),
        Event(0, {0xB0, 0x06, 0x0C}),
        Event(0, {0xB0, 0x07, 0x64}),
        Event(0, {0xE0, 0x00, 0x40}),
        Event(0, {0xA0, 0x3C, 0x10}),
        Event(0, {0xD0, 0x20}),
        Event(0, {0xF2, 0x01, 0x02}),
        Event(0, {0xF8}),
        EndOfTrack(10),
    });
    SmfBuilder::WriteFileBytes("in.mid", FormatTwo({song}));
    ToolRun run = RunTool(songsplt_main, {"songsplt", "-q", "in.mid"});
    EXPECT_EQ(run.result, 0) << run.out << run.err;
    EXPECT_EQ(SmfBuilder::ReadFileBytes("out1.mid"), SongFile(song));
}

TEST(SongSplitTest, ADamagedEventLeavesNoSongFile)
{
    TempDir dir;
    dir.Enter();
    // In song 2, the data byte 3C without a status.
    SmfBuilder::WriteFileBytes(
        "in.mid", FormatTwo({kSongs[0], Concat({Event(5, {0xF8}), Event(0, {0x3C, 0x40}), EndOfTrack()})}));
    ToolRun run = RunTool(songsplt_main, {"songsplt", "-q", "in.mid"});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.out, "error: illegal midi command 3C\n");
    EXPECT_EQ(run.err, "writing out1.mid\nwriting out2.mid\nin.mid: midi read error at 0030\n");
    // The songs are put under their names together, once all are complete.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.mid"});
}

TEST(SongSplitTest, AnOutputThatCannotBeCreatedStopsTheRunWithOne)
{
    TempDir dir;
    dir.Enter();
    SmfBuilder::WriteFileBytes("in.mid", FormatTwo(kSongs));
    std::filesystem::create_directory("out2.mid");

    ToolRun run = RunTool(songsplt_main, {"songsplt", "-q", "in.mid"});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err.rfind("writing out1.mid\nout2.mid: Is a directory\nin.mid: midi read error at ", 0), 0u)
        << run.err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.mid", "out2.mid"}));
}

TEST(SongSplitTest, AnOutputThatLosesBytesGivesOne)
{
    TempDir dir;
    dir.Enter();
    SmfBuilder::WriteFileBytes("in.mid", FormatTwo({kSongs[0]}));
    std::filesystem::create_symlink("/dev/full", "out1.mid");
    ToolRun run = RunTool(songsplt_main, {"songsplt", "-q", "in.mid"});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "writing out1.mid\nerror: write error on out1.mid: No space left on device\n");
}

// The source is named like its second output, through another path: refused before any output.
TEST(SongSplitTest, NoOutputIsWrittenOverTheSource)
{
    TempDir dir;
    dir.Enter();
    Bytes source = FormatTwo(kSongs);
    SmfBuilder::WriteFileBytes("out2.mid", source);

    ToolRun run = RunTool(songsplt_main, {"songsplt", "-q", dir.File("out2.mid")});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.err, "cannot convert midi to same file\n" + dir.File("out2.mid") + ": midi read error at 0000\n");
    EXPECT_EQ(SmfBuilder::ReadFileBytes("out2.mid"), source);
    EXPECT_FALSE(std::filesystem::exists("out1.mid"));
}

// Names of any length: the outputs of a prefix deep in a directory tree.
TEST(SongSplitTest, OutputsWithLongNames)
{
    TempDir dir;
    std::string deep = dir.Path();
    for (int level = 0; level < 8; ++level)
        deep += "/" + std::string(40, static_cast<char>('a' + level));
    std::filesystem::create_directories(deep);
    SmfBuilder::WriteFileBytes(deep + "/in.mid", FormatTwo({kSongs[0], kSongs[1]}));
    std::string prefix = deep + "/" + std::string(100, 's');

    ToolRun run = RunTool(songsplt_main, {"songsplt", "-q", "-prefix", prefix, deep + "/in.mid"});
    EXPECT_EQ(run.result, 0) << run.err;
    EXPECT_EQ(SmfBuilder::ReadFileBytes(prefix + "1.mid"), SongFile(kSongs[0]));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(prefix + "2.mid"), SongFile(kSongs[1]));
}
