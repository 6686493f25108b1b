// songsplt copies the songs of a long file side by side. Whatever the file and its outputs, that
// gives exactly what the copy of one song after another gives: the result, both streams (the
// percentages too) and every file left; and on a file it can copy side by side, it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "converters/ConverterEntries.h"
#include "converters/songsplt/SongsSideBySide.h"
#include "tests/converters/EventBytes.h"
#include "tests/converters/SmfChunks.h"
#include "tests/support/Dice.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

// A song of channel messages on one channel, a text now and then.
Bytes RandomSong(Dice& dice, int events)
{
    // Drawn once per song, so all its channel messages share one channel.
    const int channel = dice.Roll(16);
    Bytes song;
    for (int i = 0; i < events; ++i) {
        // Deltas stay below 200: those from 128 up take two bytes as a variable-length number, the
        // smaller ones a single byte.
        const auto delta = static_cast<uint32_t>(dice.Roll(3) == 0 ? 0 : dice.Roll(200));
        if (dice.Roll(50) == 0) {
            song = Concat({song, Event(delta, {0xFF, 0x01, 0x02, 'o', 'k'})});
            continue;
        }
        const unsigned char kinds[] = {0x80, 0x90, 0x90, 0xB0, 0xC0, 0xE0};
        const int status = kinds[dice.Roll(6)] | channel;
        Bytes message = {static_cast<unsigned char>(status), static_cast<unsigned char>(dice.Roll(128))};
        // Program changes have one data byte, the other kinds two. Status 0xC5 masked with 0xE0
        // gives 0xC0 and the message stays at two bytes; 0xE5 gives 0xE0 and gets a third.
        if ((status & 0xE0) != 0xC0)
            message.push_back(static_cast<unsigned char>(dice.Roll(128)));
        song = Concat({song, Event(delta, message)});
    }
    return Concat({song, EndOfTrack(static_cast<uint32_t>(dice.Roll(100)))});
}

struct SideCase {
    const char* label;
    std::vector<std::string> options;
    // Sets up the current folder: the source in.mid and anything beside it.
    std::function<void()> prepare;
    bool sideBySide;  // the songs are copied side by side
};

// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of
// SideCase; a failure then shows the label instead of raw bytes.
void PrintTo(const SideCase& param, std::ostream* out)
{
    *out << param.label;
}

std::vector<Bytes> RandomSongs(int count, int events)
{
    // The seed depends on the arguments alone, 24 songs of 400 events giving 23848. Each case is
    // prepared twice, once per way of copying, and both runs must start from identical files for
    // their results to be comparable.
    Dice dice(static_cast<uint32_t>(count * 977 + events));
    std::vector<Bytes> songs;
    for (int song = 0; song < count; ++song)
        songs.push_back(RandomSong(dice, events));
    return songs;
}

struct Split {
    ToolRun run;
    std::map<std::string, Bytes> files;
    int sideBySideRuns = 0;
};

// Runs the tool once in a fresh folder, so neither way sees the other's outputs. The threshold is
// a global that outlives the call, hence it is saved, replaced for this run only and put back.
Split SplitWith(const SideCase& param, int64_t sideBySideFrom)
{
    TempDir dir;
    dir.Enter();
    param.prepare();
    const int64_t before = songsSideBySideFrom;
    // The counter goes on across calls in this process, so only its increase belongs to this run.
    const int runsBefore = songsSideBySideRuns;
    songsSideBySideFrom = sideBySideFrom;
    std::vector<std::string> argv{"songsplt"};
    argv.insert(argv.end(), param.options.begin(), param.options.end());
    argv.push_back("in.mid");
    Split split;
    split.run = RunTool(songsplt_main, argv);
    songsSideBySideFrom = before;
    split.sideBySideRuns = songsSideBySideRuns - runsBefore;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        // Directories and devices are recorded by name with no bytes. The check follows symbolic
        // links, so the link to /dev/full is not read, which would yield zeros without end.
        split.files[name] = entry.is_regular_file() ? SmfBuilder::ReadFileBytes(name) : Bytes{};
    }
    return split;
}

}  // namespace

class SongsSideBySideTest : public testing::TestWithParam<SideCase> {};

TEST_P(SongsSideBySideTest, GiveWhatTheCopyOfOneSongAfterAnotherGives)
{
    const SideCase& param = GetParam();
    const Split oneByOne = SplitWith(param, INT64_MAX);
    const Split sideBySide = SplitWith(param, 0);
    EXPECT_EQ(oneByOne.sideBySideRuns, 0);
    EXPECT_EQ(sideBySide.run.result, oneByOne.run.result);
    EXPECT_EQ(sideBySide.run.out, oneByOne.run.out);
    EXPECT_EQ(sideBySide.run.err, oneByOne.run.err);
    EXPECT_EQ(sideBySide.files, oneByOne.files);
    // On a machine with fewer than two cores no side-by-side run is expected, even with the
    // threshold at 0; the comparisons above hold there all the same.
    EXPECT_EQ(sideBySide.sideBySideRuns, param.sideBySide && ConverterCores() >= 2 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SongsSideBySideTest,
    testing::Values(SideCase{"many_songs_with_their_percentages",
                             {"-prefix", "song"},
                             [] { SmfBuilder::WriteFileBytes("in.mid", FormatTwo(RandomSongs(24, 400))); },
                             true},
                    SideCase{"quiet_over_earlier_outputs",
                             {"-q"},
                             [] {
                                 SmfBuilder::WriteFileBytes("in.mid", FormatTwo(RandomSongs(5, 200)));
                                 // An output left from before, shorter than a song, which both
                                 // ways must treat alike.
                                 SmfBuilder::WriteFileBytes("out2.mid", Bytes{'o', 'l', 'd'});
                             },
                             true},
                    SideCase{"a_damaged_song",
                             {},
                             [] {
                                 std::vector<Bytes> songs = RandomSongs(4, 300);
                                 // The third of four songs breaks off at 0xF4, a status the MIDI
                                 // standard leaves undefined, with intact songs before and after
                                 // it.
                                 songs[2] = Concat({Event(0, {0x90, 0x40, 0x40}), Event(0, {0xF4}), EndOfTrack(0)});
                                 SmfBuilder::WriteFileBytes("in.mid", FormatTwo(songs));
                             },
                             false},
                    SideCase{"an_output_that_cannot_be_created",
                             {"-q"},
                             [] {
                                 SmfBuilder::WriteFileBytes("in.mid", FormatTwo(RandomSongs(3, 100)));
                                 // A directory holds the name of the second output, so opening
                                 // that for writing fails.
                                 std::filesystem::create_directory("out2.mid");
                             },
                             false},
                    SideCase{"an_output_that_loses_bytes",
                             {"-q"},
                             [] {
                                 SmfBuilder::WriteFileBytes("in.mid", FormatTwo(RandomSongs(3, 100)));
                                 // /dev/full opens normally but refuses every write for want of
                                 // space, so the failure comes while writing or closing, not on
                                 // opening.
                                 std::filesystem::create_symlink("/dev/full", "out3.mid");
                             },
                             false},
                    SideCase{"a_source_of_format_one",
                             {},
                             [] {
                                 SmfBuilder smf;
                                 // The event counts differ, 50 and 60, so the seeds do too and the
                                 // tracks are not copies of each other.
                                 smf.Header(1, -1, 96).Track(RandomSongs(1, 50)[0]).Track(RandomSongs(1, 60)[0]);
                                 SmfBuilder::WriteFileBytes("in.mid", smf.Build());
                             },
                             false}));
