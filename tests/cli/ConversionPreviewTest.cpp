// What the inspection says a conversion would write, against what the converters write: the tracks of
// chansplt's output for format 0, the files of songsplt's for format 2.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/model/ReadFileInfo.h"
#include "converters/ConverterEntries.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

// Builds small MIDI files in a temporary folder, inspects each with ReadFileInfo, then runs the
// converter's main function on the same file and compares the prediction with what is on disk.
// Event puts a variable-length delta time before a message, and the tests join such events into
// tracks with Concat. The inspection has to succeed before its counts are compared.
Bytes Event(uint32_t delta, Bytes message)
{
    return Concat({VarLen(delta), message});
}

// A standard MIDI file keeps its track count big-endian in header bytes 10 and 11, so 00 03 gives
// 3. Output shorter than 12 bytes gives -1, which no predicted count can equal.
int HeaderTrackCount(const std::string& path)
{
    Bytes bytes = SmfBuilder::ReadFileBytes(path);
    return bytes.size() < 12 ? -1 : bytes[10] << 8 | bytes[11];
}

TEST(ConversionPreview, CountsTheTracksChanSplitWrites)
{
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    const struct {
        const char* name;
        Bytes events;
    } cases[] = {
        {"notes on channels 1 and 10", Concat({Event(0, {0x90, 60, 64}), Event(0, {0x99, 36, 90}),
                                               Event(96, {0x80, 60, 0}), Event(0, {0x89, 36, 0})})},
        {"a channel with a controller and no note",
         Concat({Event(0, {0xB4, 7, 100}), Event(0, {0x91, 60, 64}), Event(10, {0x91, 60, 0})})},
        {"program, pressure and pitch bend alone",
         Concat({Event(0, {0xC2, 5}), Event(0, {0xD3, 9}), Event(0, {0xE5, 0, 64}), Event(0, {0xA6, 60, 1})})},
        {"no channel message", Concat({Event(0, {0xF0, 0x02, 0x7E, 0xF7}), Event(0, {0xFF, 0x01, 0x01, 'x'})})},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir dir;
        const std::string source = dir.File("in.mid");
        const std::string output = dir.File("out.mid");
        SmfBuilder().Header(0, -1, 96).Track(Concat({tempo, test.events, EndOfTrack()})).WriteTo(source);
        FileInfo inspection = ReadFileInfo(source);
        ASSERT_EQ(inspection.status, FileInfoStatus::Ok);
        ASSERT_EQ(RunTool(chansplt_main, {"chansplt", source, output}).result, 0);
        // One track for each used channel plus the tempo track: channels 1 and 10 give 2 + 1 = 3,
        // the four channels of the third case give 5, and no channel message at all gives 1.
        EXPECT_EQ(HeaderTrackCount(output), static_cast<int>(inspection.usedChannels.count()) + 1);
    }
}

TEST(ConversionPreview, CountsTheFilesSongSplitWrites)
{
    TempDir dir;
    const std::string source = dir.File("in.mid");
    SmfBuilder()
        .Header(2, -1, 96)
        .Track(Concat({Event(0, {0x90, 60, 64}), Event(96, {0x80, 60, 0}), EndOfTrack()}))
        .Track(EndOfTrack())
        .Track(Concat({Event(0, {0xFF, 0x03, 0x01, 's'}), EndOfTrack(10)}))
        .WriteTo(source);
    FileInfo inspection = ReadFileInfo(source);
    ASSERT_EQ(inspection.status, FileInfoStatus::Ok);
    ASSERT_EQ(RunTool(songsplt_main, {"songsplt", "-q", "-prefix", dir.File("song"), source}).result, 0);
    size_t written = 0;
    // The source in.mid lies in the same folder, so only names that begin with "song" count. rfind
    // at position 0 tests the prefix, and its result adds 0 or 1.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        written += entry.path().filename().string().rfind("song", 0) == 0;
    EXPECT_EQ(written, inspection.tracks.size());
}

}  // namespace
