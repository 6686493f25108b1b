// Safe writes through the real tools and the driver: a full file system, a kill in the middle of a
// large conversion, eight conversions at once in one folder. Each time nothing partial is left under
// a final name, the user's file is intact or converted completely, and a failure is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/model/ConversionCheck.h"
#include "app/model/ConversionDriver.h"
#include "app/model/DriverStrings.h"
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "converters/common/AtomicOutput.h"
#include "tests/robustness/FileSizeLimit.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(int, const char* const*);
using Names = std::vector<std::string>;

const Bytes kOldContent = {'o', 'l', 'd'};

// notes notes on all sixteen channels in turn: about 8 bytes each.
Bytes LargeSource(int format, int notes)
{
    Bytes events = fixtures::TempoEvent();
    for (int i = 0; i < notes; ++i) {
        const Bytes note = fixtures::Note(i % 16, 36 + i % 48, static_cast<uint32_t>(i % 3));
        events.insert(events.end(), note.begin(), note.end());
    }
    SmfBuilder smf;
    smf.Header(format, -1, fixtures::kDivision).Track(Concat({events, EndOfTrack()}));
    if (format == kFormat1)
        smf.Track(Concat({fixtures::Note(3, 70, 5), EndOfTrack()}));
    return smf.Build();
}

// Runs entry with args, its reports captured; the result and what it wrote to standard error.
std::pair<int, std::string> RunTool(Entry entry, const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int result = entry(static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    return {result, testing::internal::GetCapturedStderr()};
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A small tmpfs, where the machine lets the test mount one.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& size)
    {
        fs::create_directory(m_dir.File("mount"));
        m_mounted = mount("tmpfs", Path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            umount(Path().c_str());
    }
    bool Mounted() const { return m_mounted; }
    std::string Path() const { return m_dir.File("mount"); }
    std::string File(const std::string& name) const { return Path() + "/" + name; }
    // Fills the file system up to all but room bytes.
    void LeaveRoom(unsigned long long room) const
    {
        fs::remove(File("filler"));
        struct statvfs status;
        statvfs(Path().c_str(), &status);
        const unsigned long long free = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
        const int filler = open(File("filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::vector<char> zeros(4096);
        for (unsigned long long written = 0; written + room < free;)
            written += static_cast<unsigned long long>(write(filler, zeros.data(), zeros.size()));
        close(filler);
    }
    Names Listing() const
    {
        Names names;
        for (const auto& entry : fs::directory_iterator(Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TempDir m_dir;
    bool m_mounted = false;
};

struct ToolCase {
    const char* name;
    Entry entry;
    int sourceFormat;
};

const ToolCase kTools[] = {
    {"chansplt", chansplt_main, kFormat0},
    {"trakmerg", trakmerg_main, kFormat1},
    {"songpack", songpack_main, kFormat0},
};

// The destination of each tool on a disk that fills up: the old file as it was, no temporary beside
// it, one report with the system's reason.
void ExpectOutOfRoomKeepsTheDestination(const ToolCase& tool, const std::string& folder, const std::string& reason,
                                        const std::function<Names()>& names, const std::function<void()>& fill,
                                        const std::function<void()>& free, int notes = 3000)
{
    SCOPED_TRACE(tool.name);
    TempDir sources;
    const std::string source = sources.File("in.mid");
    SmfBuilder::WriteFileBytes(source, LargeSource(tool.sourceFormat, notes));
    const std::string destination = folder + "/out.mid";
    SmfBuilder::WriteFileBytes(destination, kOldContent);
    const Names before = names();

    fill();
    const auto [result, errors] = RunTool(tool.entry, {tool.name, source, destination});
    free();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(destination), kOldContent);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(Occurrences(errors, "error: write error on " + destination + ": " + reason + "\n"), 1u) << errors;
    EXPECT_EQ(Occurrences(errors, "error:"), 1u) << errors;
    EXPECT_EQ(errors.find("output written to"), std::string::npos) << errors;
}

TEST(SafeWrites, ToolsOnAFullFileSystemKeepTheOldDestination)
{
    SmallFileSystem disk("256k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    for (const ToolCase& tool : kTools)
        ExpectOutOfRoomKeepsTheDestination(
            tool, disk.Path(), "No space left on device", [&] { return disk.Listing(); }, [&] { disk.LeaveRoom(8192); },
            [&] { fs::remove(disk.File("filler")); });
}

TEST(SafeWrites, ToolsAtAFileSizeLimitKeepTheOldDestination)
{
    // A short output, and one that fails well past the bytes written at once, where a thread of
    // the output's own writes them.
    const struct {
        rlim_t limit;
        int notes;
    } kSizes[] = {{5000, 3000}, {600 * 1024, 100000}};
    std::optional<FileSizeLimit> limit;
    for (const auto& size : kSizes) {
        for (const ToolCase& tool : kTools) {
            SCOPED_TRACE(size.limit);
            TempDir dir;
            ExpectOutOfRoomKeepsTheDestination(
                tool, dir.Path(), "File too large", [&] { return dir.Names(); }, [&] { limit.emplace(size.limit); },
                [&] { limit.reset(); }, size.notes);
        }
    }
}

TEST(SafeWrites, SongSplitOutOfRoomReportsOnceAndWritesNoSong)
{
    TempDir dir;
    SmfBuilder songs;
    songs.Header(kFormat2, -1, fixtures::kDivision);
    for (int song = 0; song < 40; ++song) {
        Bytes notes;
        for (int i = 0; i < 100; ++i)
            notes = Concat({notes, fixtures::Note(song % 16, 40 + i % 40)});
        songs.Track(Concat({notes, EndOfTrack()}));
    }
    songs.WriteTo(dir.File("in.mid"));
    SmfBuilder::WriteFileBytes(dir.File("song1.mid"), kOldContent);
    std::pair<int, std::string> run;
    {
        // Room for the reports on standard error, none for a song of 100 notes.
        FileSizeLimit disk(500);
        run = RunTool(songsplt_main, {"songsplt", "-q", "-prefix", dir.File("song"), dir.File("in.mid")});
    }
    EXPECT_EQ(run.first, 1);
    EXPECT_EQ(run.second, "writing " + dir.File("song1.mid") + "\nerror: write error on " + dir.File("song1.mid") +
                              ": File too large\n");
    EXPECT_EQ(dir.Names(), (Names{"in.mid", "song1.mid"}));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song1.mid")), kOldContent);
}

// Two songs long enough to be synced while the next one is written, then one that cannot be
// written whole: the run fails with one report, no song of it takes its name, every old song file
// keeps its content, and no temporary stays.
TEST(SafeWrites, SongSplitKeepsEveryOldSongWhenALaterLongSongFails)
{
    constexpr int kSyncedNotes = 140000;  // about 1.2 MB a song
    constexpr int kLostNotes = 250000;    // about 2.2 MB, past the limit
    TempDir dir;
    SmfBuilder songs;
    songs.Header(kFormat2, -1, fixtures::kDivision);
    for (const int notes : {kSyncedNotes, kSyncedNotes, kLostNotes}) {
        Bytes events;
        for (int i = 0; i < notes; ++i) {
            const Bytes note = fixtures::Note(i % 16, 36 + i % 48);
            events.insert(events.end(), note.begin(), note.end());
        }
        songs.Track(Concat({events, EndOfTrack()}));
    }
    songs.WriteTo(dir.File("in.mid"));
    const Names names = {"in.mid", "song1.mid", "song2.mid", "song3.mid"};
    for (size_t song = 1; song < names.size(); ++song)
        SmfBuilder::WriteFileBytes(dir.File(names[song]), kOldContent);
    std::pair<int, std::string> run;
    {
        FileSizeLimit disk(1700 * 1024);
        run = RunTool(songsplt_main, {"songsplt", "-q", "-prefix", dir.File("song"), dir.File("in.mid")});
    }
    EXPECT_EQ(run.first, 1);
    EXPECT_EQ(run.second, "writing " + dir.File("song1.mid") + "\nwriting " + dir.File("song2.mid") + "\nwriting " +
                              dir.File("song3.mid") + "\nerror: write error on " + dir.File("song3.mid") +
                              ": File too large\n");
    EXPECT_EQ(dir.Names(), names);
    for (size_t song = 1; song < names.size(); ++song)
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File(names[song])), kOldContent) << names[song];
}

TEST(SafeWrites, OutputsThatCannotBeSeekedAreNamedSo)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in.mid"), fixtures::Format0().Build());
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A reader on the other end, so that opening the pipe for writing does not wait.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const auto [result, errors] = RunTool(songpack_main, {"songpack", dir.File("in.mid"), pipe});
    close(reader);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(errors,
              "error: write error on " + pipe + ": not seekable (a pipe or a terminal cannot take a MIDI file)\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(dir.Names(), (Names{"in.mid", "pipe"}));
}

class DriverOnAFullDisk : public ::testing::Test {
protected:
    ConversionOutcome Convert(const std::string& path)
    {
        MidiFileList list{options};
        ConversionDriver driver(list, prompts);
        return driver.ConvertFile(path, kFormat0, kFormat1);
    }

    ListOptions options;
    RecordingPrompts prompts;
};

TEST_F(DriverOnAFullDisk, AFailedBackupLeavesNoBackupAndTheSourceIntact)
{
    SmallFileSystem disk("256k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const Bytes original = LargeSource(kFormat0, 3000);
    const std::string path = disk.File("song.mid");
    SmfBuilder::WriteFileBytes(path, original);

    // No room for the backup.
    disk.LeaveRoom(4096);
    ConversionOutcome outcome = Convert(path);
    EXPECT_EQ(outcome.result, ConversionResult::Failed);
    EXPECT_EQ(outcome.messageId, kBackupFailedString);
    EXPECT_EQ(outcome.message, FormatDriverString(kBackupFailedString, path, disk.File("song.bak")) + "\n" +
                                   disk.File("song.bak") + ": No space left on device");
    EXPECT_EQ(disk.Listing(), (Names{"filler", "song.mid"}));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);

    // Room for the backup, none for the converted file.
    disk.LeaveRoom(original.size() + 8192);
    outcome = Convert(path);
    EXPECT_EQ(outcome.result, ConversionResult::Failed);
    EXPECT_EQ(outcome.messageId, kConversionFailedString);
    EXPECT_EQ(disk.Listing(), (Names{"filler", "song.bak", "song.mid"}));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(disk.File("song.bak")), original);
}

TEST_F(DriverOnAFullDisk, ABackupPastTheFileSizeLimitIsNotKept)
{
    TempDir dir;
    const Bytes original = LargeSource(kFormat0, 3000);
    const std::string path = dir.File("song.mid");
    SmfBuilder::WriteFileBytes(path, original);
    ConversionOutcome outcome;
    {
        FileSizeLimit disk(original.size() / 2);
        outcome = Convert(path);
    }
    EXPECT_EQ(outcome.messageId, kBackupFailedString);
    EXPECT_NE(outcome.message.find("\n" + dir.File("song.bak") + ": File too large"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(dir.Names(), Names{"song.mid"});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
}

// Forks a child that runs work and ends with its result; the child's reports go nowhere.
template <typename Work> pid_t Spawn(Work work)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        _exit(work());
    }
    return child;
}

int ExitCode(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Kills a child at delays from its start, among them a few in the middle of its work.
const int kKillDelaysMicroseconds[] = {0, 500, 2000, 5000, 10000, 20000, 40000, 80000};

TEST(SafeWrites, AToolKilledMidwayLeavesTheOldDestination)
{
    const Bytes source = LargeSource(kFormat0, 60000);
    for (const int delay : kKillDelaysMicroseconds) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
        TempDir dir;
        SmfBuilder::WriteFileBytes(dir.File("in.mid"), source);
        SmfBuilder::WriteFileBytes(dir.File("out.mid"), kOldContent);
        const std::string in = dir.File("in.mid");
        const std::string out = dir.File("out.mid");
        const pid_t child = Spawn([&] {
            const char* const argv[] = {"chansplt", in.c_str(), out.c_str()};
            return chansplt_main(3, argv);
        });
        usleep(static_cast<useconds_t>(delay));
        kill(child, SIGKILL);
        const int code = ExitCode(child);

        // The old destination, or the whole conversion: a kill after the rename, before the exit,
        // leaves the new file complete. A tool that returned 0 must have converted.
        if (code == 0 || SmfBuilder::ReadFileBytes(out) != kOldContent) {
            EXPECT_TRUE(ConversionCheck::InPlace(in, kFormat0, out, kFormat1).Matches());
        }
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("in.mid")), source);
    }
}

TEST(SafeWrites, AConversionKilledMidwayLeavesTheFileWholeAndTheBackupWholeOrAbsent)
{
    const Bytes original = LargeSource(kFormat0, 60000);
    for (const int delay : kKillDelaysMicroseconds) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
        TempDir dir;
        const std::string path = dir.File("song.mid");
        SmfBuilder::WriteFileBytes(path, original);
        const pid_t child = Spawn([&] {
            ListOptions options;
            MidiFileList list{options};
            RecordingPrompts prompts;
            ConversionDriver driver(list, prompts);
            return driver.ConvertFile(path, kFormat0, kFormat1).result == ConversionResult::Converted ? 0 : 1;
        });
        usleep(static_cast<useconds_t>(delay));
        kill(child, SIGKILL);
        ExitCode(child);

        // The original, or the whole conversion of it.
        if (SmfBuilder::ReadFileBytes(path) != original) {
            const std::string saved = dir.File("original");
            SmfBuilder::WriteFileBytes(saved, original);
            EXPECT_TRUE(ConversionCheck::InPlace(saved, kFormat0, path, kFormat1).Matches());
            fs::remove(saved);
        }
        if (fs::exists(dir.File("song.bak"))) {
            EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song.bak")), original);
        }
        // Only hidden temporaries may stay after a kill; no other name appears.
        for (const std::string& name : dir.Names())
            EXPECT_TRUE(name == "song.mid" || name == "song.bak" || name[0] == '.') << name;
    }
}

TEST(SafeWrites, AToolInterruptedByASignalRemovesItsTemporary)
{
    const Bytes source = LargeSource(kFormat0, 400000);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const std::string in = dir.File("in.mid");
        const std::string out = dir.File("out.mid");
        SmfBuilder::WriteFileBytes(in, source);
        SmfBuilder::WriteFileBytes(out, kOldContent);
        const pid_t child = Spawn([&] {
            // As the tool's own program does.
            AtomicOutput::RemoveTemporariesOnSignals();
            const char* const argv[] = {"chansplt", in.c_str(), out.c_str()};
            return chansplt_main(3, argv);
        });
        // Interrupted while its temporary exists.
        const auto hasTemporary = [&] {
            const Names names = dir.Names();
            return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name[0] == '.'; });
        };
        for (int wait = 0; wait < 50000 && !hasTemporary(); ++wait)
            usleep(100);
        ASSERT_TRUE(hasTemporary());
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(dir.Names(), (Names{"in.mid", "out.mid"}));
        EXPECT_EQ(SmfBuilder::ReadFileBytes(out), kOldContent);
    }
}

// A format 1 file and a format 2 file of three songs for conversion i, each unlike the others.
Bytes Format1For(int i)
{
    SmfBuilder smf;
    smf.Header(1, -1, fixtures::kDivision)
        .Track(Concat({fixtures::TempoEvent(), EndOfTrack()}))
        .Track(Concat({fixtures::Note(i % 16, 40 + i), fixtures::Note(2, 50, static_cast<uint32_t>(i)), EndOfTrack()}))
        .Track(Concat({fixtures::Note(5, 60 + i, 7), EndOfTrack()}));
    return smf.Build();
}

Bytes Format2For(int i)
{
    SmfBuilder smf;
    smf.Header(2, -1, fixtures::kDivision);
    for (int song = 0; song < 3; ++song)
        smf.Track(Concat({fixtures::Note(song, 40 + i + song, static_cast<uint32_t>(i)), EndOfTrack()}));
    return smf.Build();
}

TEST(SafeWrites, EightConversionsAtOnceInOneFolderAreAllCorrect)
{
    constexpr int kConversions = 8;
    constexpr int kRounds = 4;
    const struct {
        int source;
        int target;
    } routes[] = {{kFormat1, kFormat2}, {kFormat2, kFormat1}};
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& route : routes) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(route.source) + " to " +
                         std::to_string(route.target));
            TempDir dir;
            dir.Enter();  // the temporaries of every conversion go here
            std::vector<pid_t> children;
            for (int i = 0; i < kConversions; ++i) {
                const std::string path = dir.File("f" + std::to_string(i) + ".mid");
                SmfBuilder::WriteFileBytes(path, route.source == kFormat1 ? Format1For(i) : Format2For(i));
                children.push_back(Spawn([&, path] {
                    ListOptions options;
                    MidiFileList list{options};
                    RecordingPrompts prompts;
                    ConversionDriver driver(list, prompts);
                    const ConversionOutcome outcome = driver.ConvertFile(path, route.source, route.target);
                    return outcome.result == ConversionResult::Converted ? 0 : 1;
                }));
            }
            for (pid_t child : children)
                EXPECT_EQ(ExitCode(child), 0);

            Names expected;
            for (int i = 0; i < kConversions; ++i) {
                const std::string name = "f" + std::to_string(i);
                expected.push_back(name + ".mid");
                if (route.source == kFormat1) {
                    expected.push_back(name + ".bak");
                    EXPECT_TRUE(
                        ConversionCheck::InPlace(dir.File(name + ".bak"), kFormat1, dir.File(name + ".mid"), kFormat2)
                            .Matches())
                        << name;
                    continue;
                }
                for (int song = 1; song <= 3; ++song) {
                    const std::string file = name + std::to_string(song) + ".mid";
                    expected.push_back(file);
                    EXPECT_TRUE(
                        ConversionCheck::Song(dir.File(name + ".mid"), song, dir.File(file), kFormat1).Matches())
                        << file;
                }
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(dir.Names(), expected);
        }
    }
}

}  // namespace
