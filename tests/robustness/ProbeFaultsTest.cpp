// The format probe and the readability check on paths that lead to no readable file: "not a MIDI
// file", no exception, and every file closed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/model/FormatProbe.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(ProbeFaults, PathsWithoutAReadableFileAreNotMidi)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("song.mid"), fixtures::Format1().Build());
    fs::create_directory(dir.File("folder.mid"));
    fs::create_symlink(dir.File("loop.mid"), dir.File("loop.mid"));
    fs::create_symlink(dir.File("gone.mid"), dir.File("dangling.mid"));

    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", dir.File("gone.mid")},
        {"a directory", dir.File("folder.mid")},
        {"under a regular file", dir.File("song.mid") + "/inner.mid"},
        {"a link to itself", dir.File("loop.mid")},
        {"a dangling link", dir.File("dangling.mid")},
        {"a device of endless zeros", "/dev/zero"},
        {"a full device", "/dev/full"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = OpenFileCount();
        EXPECT_EQ(ProbeFormat(c.path, false), kNotMidi);
        EXPECT_EQ(ProbeFormat(c.path, true), kNotMidi);
        EXPECT_FALSE(IsReadable(c.path));
        EXPECT_EQ(ProbeTrackCount(c.path), 0);
        EXPECT_EQ(OpenFileCount(), before);
    }
}

TEST(ProbeFaults, DamagedFilesCloseTheirHandles)
{
    TempDir dir;
    const Bytes format1 = fixtures::Format1().Build();
    const struct {
        const char* what;
        Bytes bytes;
        int format;  // without the full read
    } cases[] = {
        {"cut inside the header", Bytes(format1.begin(), format1.begin() + 10), kNotMidi},
        {"cut inside the last track", fixtures::CutShortFormat1(), kFormat1},
        {"a track length past the end", SmfBuilder().Header(1, -1, 96).Track(EndOfTrack(), 0x7FFFFFFF).Build(),
         kFormat1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("damaged.mid");
        SmfBuilder::WriteFileBytes(path, c.bytes);
        const int before = OpenFileCount();
        EXPECT_EQ(ProbeFormat(path, false), c.format);
        EXPECT_EQ(ProbeFormat(path, true), c.format == kNotMidi ? kNotMidi : kFormatError);
        EXPECT_FALSE(IsReadable(path));
        EXPECT_EQ(OpenFileCount(), before);
    }
}

}  // namespace
