// Backup and song names, and the write test that must leave the file as it is.
#include <gtest/gtest.h>

#include "app/model/DriverFileNames.h"
#include "app/model/FileSystem.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// Checks how names are derived for split songs and backups, and what the disk checks report. The
// functions that only rework a path are run over tables of input and expected text. Those that
// look at the disk work in a TempDir, where the files written beforehand decide the answer.
TEST(PrefixBesideSource, RelativePrefixesStartInTheSourcesFolder)
{
    const struct {
        const char* source;
        const char* prefix;
        const char* beside;
    } cases[] = {
        {"/music/medley.mid", "song", "/music/song"},
        {"/music/medley.mid", "parts/song", "/music/parts/song"},
        {"/music/medley.mid", "../song", "/music/../song"},
        {"/music/medley.mid", "/elsewhere/song", "/elsewhere/song"},
        {"medley.mid", "song", "song"},  // a source without a folder: the working directory, as before
        {"/music/medley.mid", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrefixBesideSource(c.source, c.prefix), c.beside) << c.source << " " << c.prefix;
}

TEST(DiskFileSystem, TellsWhyAnOperationFailed)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("a.mid"), {1});
    SmfBuilder::WriteFileBytes(dir.File("a.bak"), {2});
    DiskFileSystem disk;
    // Both files exist, so the copy has to be refused and the reason kept for LastError.
    EXPECT_FALSE(disk.CopyWithoutOverwrite(dir.File("a.mid"), dir.File("a.bak")));
    EXPECT_FALSE(disk.LastError().empty());
    EXPECT_FALSE(disk.IsWritable(dir.File("absent.mid")));
    // The text must now be that of the writability check, not the one the refused copy left
    // behind.
    EXPECT_NE(disk.LastError().find("No such file"), std::string::npos) << disk.LastError();
}

TEST(StripExtension, CutsAtTheLastDotOfTheFileNameOnly)
{
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"song.mid", "song"},
        {"/music/song.mid", "/music/song"},
        {"/music/live.2024.mid", "/music/live.2024"},
        {"song", "song"},
        {"/music.old/song", "/music.old/song"},
        {"./song", "./song"},
        {"../song", "../song"},
        {"/music.old/song.kar", "/music.old/song"},
        {"", ""},
    };
    // A dot in a folder name is no extension: "/music.old/song" and "../song" come back whole,
    // while "/music/live.2024.mid" loses only ".mid".
    for (const auto& c : cases)
        EXPECT_EQ(StripExtension(c.path), c.base) << c.path;
}

TEST(MakeBackupName, CountsUpPastTakenNames)
{
    TempDir dir;
    const std::string song = dir.File("song.mid");
    EXPECT_EQ(MakeBackupName(song), dir.File("song.bak"));
    SmfBuilder::WriteFileBytes(dir.File("song.bak"), {1});
    EXPECT_EQ(MakeBackupName(song), dir.File("song1.bak"));
    SmfBuilder::WriteFileBytes(dir.File("song1.bak"), {1});
    SmfBuilder::WriteFileBytes(dir.File("song3.bak"), {1});
    // song.bak, song1.bak and song3.bak are taken, so the first gap is used, not the number after
    // the highest.
    EXPECT_EQ(MakeBackupName(song), dir.File("song2.bak"));
}

TEST(MakeBackupName, LastResortIsAFreshTemporaryName)
{
    TempDir dir;
    dir.Enter();
    SmfBuilder::WriteFileBytes(dir.File("song.bak"), {1});
    // Together with song.bak this takes each numbered name up to song9999.bak, so the count runs
    // out and another kind of name has to be found.
    for (int number = 1; number <= 9999; ++number)
        SmfBuilder::WriteFileBytes(dir.File("song" + std::to_string(number) + ".bak"), {1});

    const std::string backup = MakeBackupName(dir.File("song.mid"));
    const std::string name = std::filesystem::path(backup).filename().string();
    EXPECT_EQ(name.substr(0, 3), "new");
    EXPECT_EQ(name.substr(name.size() - 4), ".bak");
    // The function only picks a name; creating the file is left to the caller.
    EXPECT_FALSE(std::filesystem::exists(backup));
}

TEST(IsWritable, LeavesTheContentAlone)
{
    TempDir dir;
    const std::string path = dir.File("song.mid");
    const Bytes content{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    SmfBuilder::WriteFileBytes(path, content);
    EXPECT_TRUE(IsWritable(path));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), content);
    EXPECT_FALSE(IsWritable(dir.File("absent.mid")));
    // Opening a missing file for writing or appending could create it, so the check must not leave
    // a new file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("absent.mid")));
}

}  // namespace
