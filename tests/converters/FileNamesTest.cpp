// FileExists and MakeNewFileName: fresh names in the current directory, the counter that never
// repeats, the temporary directory when the current one cannot be written, long directories.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "converters/FileNames.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// The counter of the name, read back from "…/newNNNNN.ext".
int CounterOf(const std::string& name)
{
    std::string file = std::filesystem::path(name).filename().string();
    return std::stoi(file.substr(3, 5));
}

std::string NameIn(const std::string& directory, int counter, const char* extension)
{
    char file[32];
    std::snprintf(file, sizeof file, "new%05d%s", counter, extension);
    return directory + "/" + file;
}

}  // namespace

TEST(SongFileName, PrefixNumberExtension)
{
    EXPECT_EQ(SongFileName("/music/song", 1), "/music/song1.mid");
    EXPECT_EQ(SongFileName("x", 12), "x12.mid");
}

TEST(FileExistsTest, TellsReadableFilesFromMissingOnes)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("there.mid"), {1, 2, 3});
    EXPECT_TRUE(FileExists(dir.File("there.mid")));
    EXPECT_FALSE(FileExists(dir.File("missing.mid")));
}

TEST(MakeNewFileNameTest, SkipsExistingNamesInTheCurrentDirectoryAndNeverRepeats)
{
    TempDir dir;
    dir.Enter();
    std::string first = MakeNewFileName();
    int counter = CounterOf(first);
    EXPECT_EQ(first, NameIn(dir.Path(), counter, ".mid"));
    // Claimed: the name stays taken, as an empty file, until its user removes it.
    EXPECT_EQ(SmfBuilder::ReadFileBytes(first), Bytes{});

    // The next two names are taken: the one after them comes, and the counter moves past it.
    SmfBuilder::WriteFileBytes(NameIn(dir.Path(), counter + 1, ".mid"), {0});
    SmfBuilder::WriteFileBytes(NameIn(dir.Path(), counter + 2, ".mid"), {0});
    EXPECT_EQ(MakeNewFileName(".mid"), NameIn(dir.Path(), counter + 3, ".mid"));
    EXPECT_EQ(MakeNewFileName(".bak"), NameIn(dir.Path(), counter + 4, ".bak"));
}

TEST(MakeNewFileNameTest, FallsBackToTheTemporaryDirectoryWhenTheCurrentOneIsNotWritable)
{
    TempDir dir;
    dir.Enter();  // brings the original current directory back at the end
    // A directory no one can create files in, whatever the user's rights.
    std::filesystem::current_path("/proc");
    std::string name = MakeNewFileName();
    dir.Enter();
    EXPECT_TRUE(
        std::filesystem::equivalent(std::filesystem::path(name).parent_path(), std::filesystem::temp_directory_path()))
        << name;
    EXPECT_EQ(std::filesystem::path(name).extension(), ".mid");
}

TEST(MakeNewFileNameTest, WorksInADirectoryWithALongPath)
{
    TempDir dir;
    std::string deep = dir.Path();
    for (int level = 0; level < 8; ++level)
        deep += "/" + std::string(40, static_cast<char>('a' + level));
    std::filesystem::create_directories(deep);
    dir.Enter();
    std::filesystem::current_path(deep);
    std::string name = MakeNewFileName(".mid");
    dir.Enter();
    EXPECT_GT(name.size(), 300u);
    EXPECT_EQ(std::filesystem::path(name).parent_path(), deep);
}
