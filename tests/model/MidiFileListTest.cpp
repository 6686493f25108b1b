// The file list: adding and refreshing paths, directory scans, the check option at each probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/model/FormatProbe.h"
#include "app/model/MidiFileList.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"

namespace {

// Checks how the list takes in paths, finds them again and keeps the format and details of its
// entries up to date. Each test writes files into its own folder, adds them singly or by a
// directory scan, and then reads the entries by index. The list keeps looking at the fixture's
// options, so a changed checkFormat applies from the next probe on, while existing entries keep
// their old result until they are probed again.
class MidiFileListTest : public ::testing::Test {
protected:
    TempDir dir;
    // Has to be declared before list: members are built in the order of their declaration, and
    // list is built from it.
    ListOptions options;
    MidiFileList list{options};
};

TEST_F(MidiFileListTest, AddsMidiFilesOnlyAndRefreshesKnownOnes)
{
    fixtures::Format0().WriteTo(dir.File("a.mid"));
    fixtures::Format1().WriteTo(dir.File("b.mid"));
    SmfBuilder::WriteFileBytes(dir.File("notes.txt"), {'h', 'i', '\n'});

    EXPECT_TRUE(list.AddPath(dir.File("a.mid")));
    EXPECT_TRUE(list.AddPath(dir.File("b.mid")));
    EXPECT_FALSE(list.AddPath(dir.File("notes.txt")));
    EXPECT_FALSE(list.AddPath(dir.File("absent.mid")));
    ASSERT_EQ(list.Count(), 2);

    // Known path: false, code refreshed, place kept.
    fixtures::Format2(2).WriteTo(dir.File("a.mid"));
    EXPECT_FALSE(list.AddPath(dir.File("a.mid")));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.PathAt(0), dir.File("a.mid"));
    EXPECT_EQ(list.FormatAt(0), kFormat2);
    EXPECT_EQ(list.FindPath(dir.File("b.mid")), 1);
    EXPECT_EQ(list.FindPath(dir.File("c.mid")), -1);

    // A known file that has stopped being MIDI stays listed as an error.
    std::filesystem::remove(dir.File("a.mid"));
    EXPECT_FALSE(list.AddPath(dir.File("a.mid")));
    ASSERT_EQ(list.Count(), 2);
    // A path not yet listed is turned away when its file is missing, but an entry already held
    // keeps its index, so the other indexes stay valid.
    EXPECT_EQ(list.FormatAt(0), kFormatError);
}

TEST_F(MidiFileListTest, IndexFindsEveryPathOfALargeList)
{
    constexpr int kFiles = 300;
    for (int file = 0; file < kFiles; ++file)
        fixtures::Format0().WriteTo(dir.File("song" + std::to_string(file) + ".mid"));
    for (int round = 0; round < 2; ++round)
        for (int file = 0; file < kFiles; ++file)
            EXPECT_EQ(list.AddPath(dir.File("song" + std::to_string(file) + ".mid")), round == 0);
    ASSERT_EQ(list.Count(), kFiles);
    // Looking up the path of each entry must lead back to that same entry, which shows that the
    // lookup and the order of the list agree.
    for (int entry = 0; entry < kFiles; ++entry)
        EXPECT_EQ(list.FindPath(list.PathAt(entry)), entry);
    // The same file under another spelling is another entry; a prefix of a path is none.
    EXPECT_EQ(list.FindPath(dir.Path() + "/./song1.mid"), -1);
    EXPECT_EQ(list.FindPath(dir.File("song1")), -1);
}

TEST_F(MidiFileListTest, DetailsFollowTheFileAndTheOption)
{
    fixtures::Format2(2).WriteTo(dir.File("songs.mid"));
    SmfBuilder::WriteFileBytes(dir.File("cut.mid"), fixtures::CutShortFormat1());
    ASSERT_TRUE(list.AddPath(dir.File("songs.mid")));
    ASSERT_TRUE(list.AddPath(dir.File("cut.mid")));
    EXPECT_EQ(list.DetailsAt(0).bytes, static_cast<long long>(std::filesystem::file_size(dir.File("songs.mid"))));
    EXPECT_EQ(list.DetailsAt(0).tracks, -1);  // the header alone was read
    // The cut lies behind the header, so a probe that reads only the header has no error to
    // report.
    EXPECT_TRUE(list.ReadErrorAt(1).empty());

    options.checkFormat = 1;
    // Setting the option changes no entry by itself; each one needs a new probe before its details
    // show the full check.
    list.Reprobe(0);
    list.Reprobe(1);
    EXPECT_EQ(list.DetailsAt(0).tracks, 2);
    EXPECT_GT(list.DetailsAt(0).seconds, 0);
    EXPECT_EQ(list.FormatAt(1), kFormatError);
    EXPECT_NE(list.ReadErrorAt(1).find("offset"), std::string::npos) << list.ReadErrorAt(1);

    // Mended, the reason goes.
    fixtures::Format1().WriteTo(dir.File("cut.mid"));
    list.Reprobe(1);
    EXPECT_EQ(list.FormatAt(1), kFormat1);
    EXPECT_TRUE(list.ReadErrorAt(1).empty());
}

TEST_F(MidiFileListTest, DirectoryScanReportsEachFileAndStopsWhenTold)
{
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid"})
        fixtures::Format0().WriteTo(dir.File(name));
    std::vector<int> reported;
    int totals = 0;
    // The callback gets the number of files done so far and the total, and returns whether to go
    // on. It is called before a file is taken: at 0 and 1 it lets the next file in, at 2 it stops
    // the scan.
    list.AddDirectory(dir.Path() + "/", [&](int done, int total, const std::string&) {
        reported.push_back(done);
        totals = total;
        return done < 2;
    });
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2}));
    // The total is known from the first call on, so it counts all four files although only two are
    // taken.
    EXPECT_EQ(totals, 4);
    EXPECT_EQ(list.Count(), 2);  // the files before the stop, nothing half done
}

TEST_F(MidiFileListTest, PathsDifferingInCaseAreTwoEntries)
{
    fixtures::Format0().WriteTo(dir.File("song.mid"));
    fixtures::Format0().WriteTo(dir.File("SONG.mid"));
    EXPECT_TRUE(list.AddPath(dir.File("song.mid")));
    EXPECT_TRUE(list.AddPath(dir.File("SONG.mid")));
    EXPECT_EQ(list.Count(), 2);
    // Paths are compared letter by letter, so the second spelling has an index of its own.
    EXPECT_EQ(list.FindPath(dir.File("SONG.mid")), 1);
}

TEST_F(MidiFileListTest, EveryProbeSeesTheOptionSetLast)
{
    SmfBuilder::WriteFileBytes(dir.File("cut.mid"), fixtures::CutShortFormat1());
    EXPECT_TRUE(list.AddPath(dir.File("cut.mid")));
    EXPECT_EQ(list.FormatAt(0), kFormat1);

    options.checkFormat = 1;
    EXPECT_TRUE(list.CheckFormat());
    EXPECT_FALSE(list.AddPath(dir.File("cut.mid")));
    EXPECT_EQ(list.FormatAt(0), kFormatError);

    options.checkFormat = 0;
    EXPECT_FALSE(list.AddPath(dir.File("cut.mid")));
    // An error does not stick: the code is that of the latest probe, and the header alone still
    // reads as format 1.
    EXPECT_EQ(list.FormatAt(0), kFormat1);
}

TEST_F(MidiFileListTest, DirectoryScanTakesWhatTheProbeAcceptsAndTellsTheViews)
{
    fixtures::Format0().WriteTo(dir.File("a.mid"));
    SmfBuilder::WriteFileBytes(dir.File("b.txt"), {'t', 'e', 'x', 't'});
    fixtures::Format1().WriteTo(dir.File("c.kar"));
    std::filesystem::create_directory(dir.File("d.mid"));
    // Neither the folder named like a MIDI file nor the file within it may be listed: the scan
    // stays on one level.
    fixtures::Format0().WriteTo(dir.File("d.mid/inner.mid"));
    int updates = 0;
    list.SetUpdateHandler([&updates] { ++updates; });

    list.AddDirectory(dir.Path() + "/");

    ASSERT_EQ(list.Count(), 2);
    std::vector<std::string> found{list.PathAt(0), list.PathAt(1)};
    // The order in which a folder yields its files is not fixed, so the paths are sorted before
    // they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{dir.File("a.mid"), dir.File("c.kar")}));
    EXPECT_EQ(list.FormatAt(list.FindPath(dir.File("c.kar"))), kFormat1);
    // The views are told once for the whole scan, not once for each file added.
    EXPECT_EQ(updates, 1);
}

TEST_F(MidiFileListTest, EmptyOrMissingDirectoryLeavesTheListEmpty)
{
    int updates = 0;
    list.SetUpdateHandler([&updates] { ++updates; });
    list.AddDirectory(dir.Path() + "/");
    list.AddDirectory(dir.File("absent") + "/");
    EXPECT_EQ(list.Count(), 0);
    // A scan that finds nothing, or whose folder is missing, still calls the handler once.
    EXPECT_EQ(updates, 2);
}

}  // namespace
