// The file list: adding and refreshing paths, directory scans, the check option at each probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FormatProbe.h"
#include "MidiFileList.h"
#include "MidiFixtures.h"
#include "TempDir.h"

namespace {

class MidiFileListTest : public ::testing::Test {
protected:
    TempDir dir;
    int checkFormat = 0;
    MidiFileList list{checkFormat};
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
    EXPECT_EQ(list.FormatAt(0), kFormatError);
}

TEST_F(MidiFileListTest, PathsDifferingInCaseAreTwoEntries)
{
    fixtures::Format0().WriteTo(dir.File("song.mid"));
    fixtures::Format0().WriteTo(dir.File("SONG.mid"));
    EXPECT_TRUE(list.AddPath(dir.File("song.mid")));
    EXPECT_TRUE(list.AddPath(dir.File("SONG.mid")));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindPath(dir.File("SONG.mid")), 1);
}

TEST_F(MidiFileListTest, EveryProbeSeesTheOptionSetLast)
{
    SmfBuilder::WriteFileBytes(dir.File("cut.mid"), fixtures::CutShortFormat1());
    EXPECT_TRUE(list.AddPath(dir.File("cut.mid")));
    EXPECT_EQ(list.FormatAt(0), kFormat1);

    checkFormat = 1;
    EXPECT_TRUE(list.CheckFormat());
    EXPECT_FALSE(list.AddPath(dir.File("cut.mid")));
    EXPECT_EQ(list.FormatAt(0), kFormatError);

    checkFormat = 0;
    EXPECT_FALSE(list.AddPath(dir.File("cut.mid")));
    EXPECT_EQ(list.FormatAt(0), kFormat1);
}

TEST_F(MidiFileListTest, DirectoryScanTakesWhatTheProbeAcceptsAndTellsTheViews)
{
    fixtures::Format0().WriteTo(dir.File("a.mid"));
    SmfBuilder::WriteFileBytes(dir.File("b.txt"), {'t', 'e', 'x', 't'});
    fixtures::Format1().WriteTo(dir.File("c.kar"));
    std::filesystem::create_directory(dir.File("d.mid"));
    fixtures::Format0().WriteTo(dir.File("d.mid/inner.mid"));
    int updates = 0;
    list.SetUpdateHandler([&updates] { ++updates; });

    list.AddDirectory(dir.Path() + "/");

    ASSERT_EQ(list.Count(), 2);
    std::vector<std::string> found{list.PathAt(0), list.PathAt(1)};
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{dir.File("a.mid"), dir.File("c.kar")}));
    EXPECT_EQ(list.FormatAt(list.FindPath(dir.File("c.kar"))), kFormat1);
    EXPECT_EQ(updates, 1);
}

TEST_F(MidiFileListTest, EmptyOrMissingDirectoryLeavesTheListEmpty)
{
    int updates = 0;
    list.SetUpdateHandler([&updates] { ++updates; });
    list.AddDirectory(dir.Path() + "/");
    list.AddDirectory(dir.File("absent") + "/");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(updates, 2);
}

}  // namespace
