// The conversion driver when the disk fails or the files change under it: a message, every file
// closed, no temporary file left, and the user's content still on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/model/ConversionDriver.h"
#include "app/model/DriverStrings.h"
#include "app/model/FormatProbe.h"
#include "tests/robustness/FileSizeLimit.h"
#include "tests/support/DriverSession.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const Bytes kText = {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'};

// The real disk, with the faults a test switches on.
class FaultyFileSystem : public DiskFileSystem {
public:
    bool CopyWithoutOverwrite(const std::string& from, const std::string& to) override
    {
        if (takeBackupNameFirst)
            SmfBuilder::WriteFileBytes(to, *takeBackupNameFirst);
        const bool copied = DiskFileSystem::CopyWithoutOverwrite(from, to);
        if (copied && fullAfterBackup)
            disk.emplace(kFullDiskBytes);
        return copied;
    }
    bool CopyReplacing(const std::string& from, const std::string& to) override
    {
        // The restore rewrites the path that the converter truncated, in the room that freed.
        disk.reset();
        return DiskFileSystem::CopyReplacing(from, to);
    }

    // Another program creates the backup's name between its choice and the copy.
    std::optional<Bytes> takeBackupNameFirst;
    // The disk fills up right after the backup: no file grows past kFullDiskBytes.
    bool fullAfterBackup = false;
    std::optional<FileSizeLimit> disk;
    static constexpr rlim_t kFullDiskBytes = 20;
};

// Sets an environment variable for the object's life.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_previous)
            setenv(m_name, m_previous->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

// The driver on the disk with the faults the test switches on.
class DriverFaultsTest : public DriverSession<FaultyFileSystem> {
protected:
    // ConvertFile, checking that the driver closed every file it opened.
    void Convert(const std::string& path, int source, int target)
    {
        const int before = OpenFileCount();
        driver.ConvertFile(path, source, target);
        EXPECT_EQ(OpenFileCount(), before) << "a file was left open";
    }

    // Names under directory that the driver made for temporary files.
    static std::vector<std::string> TemporaryFiles(const std::string& directory)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            if (entry.path().filename().string().rfind("new", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

const struct {
    int source;
    int target;
} kInPlaceRoutes[] = {{kFormat0, kFormat1}, {kFormat0, kFormat2}, {kFormat1, kFormat0}, {kFormat1, kFormat2}};

TEST_F(DriverFaultsTest, DiskFullAfterTheBackupRestoresTheSource)
{
    files.fullAfterBackup = true;
    for (const auto& route : kInPlaceRoutes) {
        const std::string base = "from" + std::to_string(route.source) + "to" + std::to_string(route.target);
        SCOPED_TRACE(base);
        const Bytes original = FileOfFormat(route.source);
        const std::string path = Write(base + ".mid", original);

        Convert(path, route.source, route.target);
        files.disk.reset();

        EXPECT_EQ(TakeMessageIds(), std::vector<int>{kConversionFailedString});
        EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File(base + ".bak")), original);
        EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
    }
}

enum class Change { Removed, ReplacedByDirectory, ReplacedByText };

TEST_F(DriverFaultsTest, SourceChangedAfterItsProbeIsReported)
{
    const struct {
        const char* name;
        Change change;
        int source;
        int target;
        int message;
    } cases[] = {
        {"removed0", Change::Removed, kFormat0, kFormat1, kBackupFailedString},
        {"folder0", Change::ReplacedByDirectory, kFormat0, kFormat1, kBackupFailedString},
        {"text0", Change::ReplacedByText, kFormat0, kFormat1, kConversionFailedString},
        {"text1", Change::ReplacedByText, kFormat1, kFormat2, kConversionFailedString},
        {"removed2", Change::Removed, kFormat2, kFormat1, kConversionFailedString},
        {"folder2", Change::ReplacedByDirectory, kFormat2, kFormat0, kConversionFailedString},
        {"text2", Change::ReplacedByText, kFormat2, kFormat0, kConversionFailedString},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(std::string(c.name) + ".mid", FileOfFormat(c.source));
        fs::remove(path);
        if (c.change == Change::ReplacedByDirectory)
            fs::create_directory(path);
        if (c.change == Change::ReplacedByText)
            Write(std::string(c.name) + ".mid", kText);

        Convert(path, c.source, c.target);

        EXPECT_EQ(TakeMessageIds(), std::vector<int>{c.message});
        const std::string backup = dir.File(std::string(c.name) + ".bak");
        if (c.change == Change::ReplacedByText) {
            EXPECT_EQ(SmfBuilder::ReadFileBytes(path), kText);
            if (c.source != kFormat2) {
                EXPECT_EQ(SmfBuilder::ReadFileBytes(backup), kText);
            }
        } else {
            EXPECT_FALSE(fs::exists(backup));
        }
        EXPECT_EQ(c.change == Change::ReplacedByDirectory, fs::is_directory(path));
        EXPECT_FALSE(fs::exists(dir.File(std::string(c.name) + "1.mid")));
        EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
    }
}

TEST_F(DriverFaultsTest, AnExistingBackupIsNeverOverwritten)
{
    const Bytes original = fixtures::Format0().Build();
    const std::string path = Write("song.mid", original);
    Write("song.bak", kText);

    Convert(path, kFormat0, kFormat1);
    EXPECT_EQ(TakeMessageIds(), std::vector<int>{});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song.bak")), kText);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song1.bak")), original);

    // The next backup name is taken by someone else between its choice and the copy.
    const Bytes converted = SmfBuilder::ReadFileBytes(path);
    files.takeBackupNameFirst = kText;
    Convert(path, kFormat1, kFormat0);

    ASSERT_EQ(TakeMessageIds(), std::vector<int>{kBackupFailedString});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song2.bak")), kText);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), converted);
}

TEST_F(DriverFaultsTest, TemporaryFilesMoveToTheTemporaryDirectoryWhenTheCurrentOneIsGone)
{
    fs::create_directory(dir.File("tmp"));
    const ScopedEnvironment tmp("TMPDIR", dir.File("tmp"));
    fs::create_directory(dir.File("current"));
    fs::current_path(dir.File("current"));
    fs::remove(dir.File("current"));

    const std::string format1 = Write("merge.mid", fixtures::Format1().Build());
    Convert(format1, kFormat1, kFormat2);
    const std::string format2 = Write("songs.mid", fixtures::Format2(3).Build());
    Convert(format2, kFormat2, kFormat1);

    EXPECT_EQ(TakeMessageIds(), std::vector<int>{});
    EXPECT_EQ(ProbeFormat(format1, true), kFormat2);
    for (int song = 1; song <= 3; ++song)
        EXPECT_EQ(ProbeFormat(dir.File("songs" + std::to_string(song) + ".mid"), true), kFormat1) << song;
    EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
}

TEST_F(DriverFaultsTest, NoPlaceForTemporaryFilesIsAFailure)
{
    Write("plain", kText);
    const ScopedEnvironment tmp("TMPDIR", dir.File("plain") + "/tmp");
    fs::create_directory(dir.File("current"));
    fs::current_path(dir.File("current"));
    fs::remove(dir.File("current"));

    const Bytes format1 = fixtures::Format1().Build();
    const std::string merge = Write("merge.mid", format1);
    Convert(merge, kFormat1, kFormat2);
    EXPECT_EQ(TakeMessageIds(), std::vector<int>{kConversionFailedString});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(merge), format1);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("merge.bak")), format1);

    const Bytes format2 = fixtures::Format2(3).Build();
    const std::string songs = Write("songs.mid", format2);
    Convert(songs, kFormat2, kFormat1);
    EXPECT_EQ(TakeMessageIds(), std::vector<int>{kConversionFailedString});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(songs), format2);
    EXPECT_FALSE(fs::exists(dir.File("songs1.mid")));
}

TEST_F(DriverFaultsTest, SongFileThatCannotBeCreatedMidwayIsReported)
{
    for (const int target : {kFormat0, kFormat1}) {
        const std::string base = "to" + std::to_string(target);
        SCOPED_TRACE(base);
        const Bytes original = fixtures::Format2(3).Build();
        const std::string path = Write(base + ".mid", original);
        ASSERT_TRUE(list.AddPath(path));
        fs::create_directory(dir.File(base + "2.mid"));

        const int before = OpenFileCount();
        driver.ConvertEntry(list.FindPath(path), target);
        EXPECT_EQ(OpenFileCount(), before);

        EXPECT_EQ(TakeMessageIds(), std::vector<int>{kConversionFailedString});
        EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
        // songsplt puts its songs under their names only all together; the route to 1 converts
        // one song file after the other, each whole.
        if (target == kFormat0) {
            EXPECT_FALSE(fs::exists(dir.File(base + "1.mid")));
        } else {
            EXPECT_EQ(ProbeFormat(dir.File(base + "1.mid"), true), target);
            EXPECT_GE(list.FindPath(dir.File(base + "1.mid")), 0);
        }
        EXPECT_TRUE(fs::is_directory(dir.File(base + "2.mid")));
        EXPECT_EQ(list.FindPath(dir.File(base + "2.mid")), -1);
        EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
    }
}

}  // namespace
