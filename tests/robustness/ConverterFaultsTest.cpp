// The converters called directly on destinations that cannot be written and sources that cannot be
// read: a clear result, every file closed, the source unchanged, earlier outputs still well formed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "tests/robustness/FileSizeLimit.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(int, const char* const*);

const Bytes kText = {'t', 'e', 'x', 't'};
// A disk that fills up midway: every output of LongSource grows well past this size.
constexpr rlim_t kRoomOnDisk = 1536;

// Calls entry with args (args[0] the tool's name) and checks that it closed every file it opened.
int RunEntry(Entry entry, const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    const int before = OpenFileCount();
    const int result = entry(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(OpenFileCount(), before) << args[0] << " left a file open";
    return result;
}

// A source whose conversion writes a few windows' worth: 300 notes on channels 1 and 2, in one
// track (format 0) or in two (format 1).
Bytes LongSource(int format)
{
    Bytes notes;
    for (int i = 0; i < 300; ++i)
        notes = Concat({notes, fixtures::Note(i % 2, 48 + i % 24)});
    SmfBuilder smf;
    smf.Header(format, -1, fixtures::kDivision).Track(Concat({fixtures::TempoEvent(), notes, EndOfTrack()}));
    if (format == kFormat1)
        smf.Track(Concat({notes, EndOfTrack()}));
    return smf.Build();
}

struct Tool {
    const char* name;
    Entry entry;
    int sourceFormat;
    bool refusesNonMidi;  // result 1 for a source that opens but holds no MIDI file
};

const Tool kTwoFileTools[] = {
    {"chansplt", chansplt_main, kFormat0, true},
    {"trakmerg", trakmerg_main, kFormat1, true},
    {"songpack", songpack_main, kFormat0, false},
};

enum class Blocked { FullDevice, FillsUpMidway, UnderRegularFile, Directory };

struct BlockedCase {
    const char* what;
    Blocked how;
};

const BlockedCase kBlockedDestinations[] = {
    {"on a full device", Blocked::FullDevice},
    {"on a disk that fills up midway", Blocked::FillsUpMidway},
    {"under a regular file", Blocked::UnderRegularFile},
    {"an existing directory", Blocked::Directory},
};

// The destination path for how, prepared in dir.
std::string BlockedDestination(const TempDir& dir, Blocked how)
{
    switch (how) {
    case Blocked::FullDevice:
        // A link, so that a converter that removes its failed output removes only the link.
        fs::create_symlink("/dev/full", dir.File("full.mid"));
        return dir.File("full.mid");
    case Blocked::FillsUpMidway:
        return dir.File("out.mid");
    case Blocked::UnderRegularFile:
        SmfBuilder::WriteFileBytes(dir.File("plain"), kText);
        return dir.File("plain") + "/out.mid";
    case Blocked::Directory:
        fs::create_directory(dir.File("out.mid"));
        return dir.File("out.mid");
    }
    return {};
}

TEST(ConverterFaults, DestinationThatCannotBeWrittenIsAFailure)
{
    for (const Tool& tool : kTwoFileTools) {
        for (const BlockedCase& c : kBlockedDestinations) {
            SCOPED_TRACE(std::string(tool.name) + ", destination " + c.what);
            TempDir dir;
            const Bytes source = LongSource(tool.sourceFormat);
            SmfBuilder::WriteFileBytes(dir.File("in.mid"), source);
            const std::string destination = BlockedDestination(dir, c.how);

            std::optional<FileSizeLimit> disk;
            if (c.how == Blocked::FillsUpMidway)
                disk.emplace(kRoomOnDisk);
            const int result = RunEntry(tool.entry, {tool.name, dir.File("in.mid"), destination});
            disk.reset();

            EXPECT_EQ(result, 1);
            EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("in.mid")), source);
            if (c.how == Blocked::UnderRegularFile) {
                EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("plain")), kText);
            }
            if (c.how == Blocked::Directory) {
                EXPECT_TRUE(fs::is_directory(destination));
            }
        }
    }
}

enum class Unreadable { Missing, Directory, UnderRegularFile, EndlessDevice };

struct UnreadableCase {
    const char* what;
    Unreadable how;
    bool opens;  // fopen for reading succeeds, the bytes are not a MIDI file
};

const UnreadableCase kUnreadableSources[] = {
    {"missing", Unreadable::Missing, false},
    {"a directory", Unreadable::Directory, true},
    {"under a regular file", Unreadable::UnderRegularFile, false},
    {"a device of endless zeros", Unreadable::EndlessDevice, true},
};

std::string UnreadableSource(const TempDir& dir, Unreadable how)
{
    switch (how) {
    case Unreadable::Missing:
        return dir.File("gone.mid");
    case Unreadable::Directory:
        fs::create_directory(dir.File("folder.mid"));
        return dir.File("folder.mid");
    case Unreadable::UnderRegularFile:
        SmfBuilder::WriteFileBytes(dir.File("plain"), kText);
        return dir.File("plain") + "/in.mid";
    case Unreadable::EndlessDevice:
        return "/dev/zero";
    }
    return {};
}

TEST(ConverterFaults, SourceThatCannotBeReadIsRefusedWithoutOutput)
{
    const Tool songSplit{"songsplt", songsplt_main, kFormat2, false};
    std::vector<Tool> tools(std::begin(kTwoFileTools), std::end(kTwoFileTools));
    tools.push_back(songSplit);
    for (const Tool& tool : tools) {
        for (const UnreadableCase& c : kUnreadableSources) {
            SCOPED_TRACE(std::string(tool.name) + ", source " + c.what);
            TempDir dir;
            const std::string source = UnreadableSource(dir, c.how);
            const std::vector<std::string> args =
                tool.entry == songsplt_main
                    ? std::vector<std::string>{tool.name, "-q", "-prefix", dir.File("song"), source}
                    : std::vector<std::string>{tool.name, source, dir.File("out.mid")};

            const int result = RunEntry(tool.entry, args);

            if (!c.opens || tool.refusesNonMidi)
                EXPECT_EQ(result, 1);
            else
                EXPECT_TRUE(result == 0 || result == 1) << result;
            for (const auto& entry : fs::directory_iterator(dir.Path()))
                EXPECT_EQ(ProbeFormat(entry.path().string(), false), kNotMidi) << entry.path();
        }
    }
}

TEST(ConverterFaults, SongSplitWritesNoSongWhenAnOutputFails)
{
    const struct {
        const char* what;
        void (*block)(const std::string& path);
    } cases[] = {
        {"a directory", [](const std::string& path) { fs::create_directory(path); }},
        {"a link to a full device", [](const std::string& path) { fs::create_symlink("/dev/full", path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("second song's name taken by ") + c.what);
        TempDir dir;
        const Bytes source = fixtures::Format2(3).Build();
        SmfBuilder::WriteFileBytes(dir.File("songs.mid"), source);
        c.block(dir.File("song2.mid"));

        testing::internal::CaptureStderr();
        const int result =
            RunEntry(songsplt_main, {"songsplt", "-q", "-prefix", dir.File("song"), dir.File("songs.mid")});
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_EQ(result, 1);
        EXPECT_NE(errors.find(dir.File("song2.mid")), std::string::npos) << "the failure went unreported: " << errors;
        // The songs are put under their names only together.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"song2.mid", "songs.mid"}));
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("songs.mid")), source);
    }
}

}  // namespace
