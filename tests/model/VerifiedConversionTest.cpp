// The verified conversion: a converter that writes a subtly wrong file is caught, the file restored
// from its backup (or the wrong song file removed) and the failure reported with the first
// difference; correct conversions of every route pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/model/ConversionCheck.h"
#include "app/model/ConversionDriver.h"
#include "app/model/DriverStrings.h"
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The last data byte before the final end-of-track (a delta of one byte, then FF 2F 00): a velocity
// or a note, changed by one so that the file stays well formed.
void Falsify(const std::string& path)
{
    Bytes bytes = SmfBuilder::ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 5u);
    bytes[bytes.size() - 5] ^= 0x01;
    SmfBuilder::WriteFileBytes(path, bytes);
}

// Doubles of the entries: the real converter, then one byte of its output changed.
template <ConverterEntry Real> int FalsifyingTwoFileTool(int argc, const char* const* argv)
{
    const int result = Real(argc, argv);
    Falsify(argv[argc - 1]);
    return result;
}

int FalsifyingSongSplit(int argc, const char* const* argv)
{
    const int result = songsplt_main(argc, argv);
    // argv: "songsplt", "-q", "-prefix", prefix, source; the second song goes wrong.
    Falsify(std::string(argv[3]) + "2.mid");
    return result;
}

class VerifiedConversionTest : public ::testing::Test {
protected:
    VerifiedConversionTest() { dir.Enter(); }

    TempDir dir;
    ListOptions options;
    MidiFileList list{options};
    RecordingPrompts prompts;
    ConversionDriver driver{list, prompts};
};

TEST_F(VerifiedConversionTest, AWrongInPlaceResultIsCaughtAndTheOriginalRestored)
{
    const ConverterEntry chansplt = FalsifyingTwoFileTool<chansplt_main>;
    const ConverterEntry trakmerg = FalsifyingTwoFileTool<trakmerg_main>;
    const ConverterEntry songpack = FalsifyingTwoFileTool<songpack_main>;
    const struct {
        int source;
        int target;
        DriverConverters planted;  // the route's first converter goes wrong
        const char* difference;    // the last note-off of the source, its velocity changed
    } routes[] = {
        {kFormat0,
         kFormat1,
         {chansplt, trakmerg_main, songsplt_main, songpack_main},
         "first difference: the source has 81 40 40 at tick 192, the converted file 81 40 41 at tick 192"},
        {kFormat0,
         kFormat2,
         {chansplt_main, trakmerg_main, songsplt_main, songpack},
         "first difference: the source has 81 40 40 at tick 192, the converted file 81 40 41 at tick 192"},
        {kFormat1,
         kFormat0,
         {chansplt_main, trakmerg, songsplt_main, songpack_main},
         "first difference: the source has 81 40 40 at tick 106, the converted file 81 40 41 at tick 106"},
        {kFormat1,
         kFormat2,
         {chansplt_main, trakmerg, songsplt_main, songpack_main},
         "first difference: the source has 81 40 40 at tick 106, the converted file 81 40 41 at tick 106"},
    };
    for (const auto& route : routes) {
        const std::string name = "from" + std::to_string(route.source) + "to" + std::to_string(route.target);
        SCOPED_TRACE(name);
        driver.UseConverters(route.planted);
        const Bytes original = route.source == kFormat0 ? fixtures::Format0().Build() : fixtures::Format1().Build();
        const std::string path = dir.File(name + ".mid");
        SmfBuilder::WriteFileBytes(path, original);

        const ConversionOutcome outcome = driver.ConvertFile(path, route.source, route.target);

        EXPECT_EQ(outcome.result, ConversionResult::Failed);
        EXPECT_EQ(outcome.message, FormatDriverString(kConversionFailedString, path) + "\n" + route.difference);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, outcome.message);
        prompts.messages.clear();
        EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File(name + ".bak")), original);
    }
}

TEST_F(VerifiedConversionTest, AWrongSongFileIsCaughtAndRemoved)
{
    DriverConverters planted;
    planted.songsplt = FalsifyingSongSplit;
    driver.UseConverters(planted);
    for (const int target : {kFormat0, kFormat1}) {
        const std::string name = "to" + std::to_string(target);
        SCOPED_TRACE(name);
        const std::string path = dir.File(name + ".mid");
        SmfBuilder::WriteFileBytes(path, fixtures::Format2(3).Build());

        const ConversionOutcome outcome = driver.ConvertFile(path, kFormat2, target);

        EXPECT_EQ(outcome.result, ConversionResult::Failed);
        EXPECT_EQ(outcome.message, FormatDriverString(kConversionFailedString, path) + "\n" + dir.File(name + "2.mid") +
                                       ": first difference: the source has 81 3D 40 at tick 96, the converted file "
                                       "81 3D 41 at tick 96");
        prompts.messages.clear();
        EXPECT_FALSE(fs::exists(dir.File(name + "2.mid")));
        EXPECT_EQ(outcome.outputs, (std::vector<std::string>{dir.File(name + "1.mid"), dir.File(name + "3.mid")}));
    }
}

// Every route of the real converters passes its check, on files with events of every kind the
// converters carry, and the check tells a changed file from the right one.
TEST(ConversionCheckTest, RealConversionsMatchAndChangedOnesDoNot)
{
    TempDir dir;
    const Bytes events =
        Concat({fixtures::TempoEvent(), fixtures::Note(0, 60), Bytes{0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7},
                Bytes{0x05, 0xFF, 0x01, 0x02, 'h', 'i'}, Bytes{0x00, 0xB3, 0x07, 0x64}, Bytes{0x10, 0xE9, 0x00, 0x40},
                fixtures::Note(9, 36, 3), EndOfTrack()});
    SmfBuilder().Header(0, -1, fixtures::kDivision).Track(events).WriteTo(dir.File("zero.mid"));
    const struct {
        ConverterEntry entry;
        const char* tool;
        int target;
    } tools[] = {{chansplt_main, "chansplt", kFormat1}, {songpack_main, "songpack", kFormat2}};
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.tool);
        const std::string out = dir.File(std::string(tool.tool) + ".mid");
        const std::string in = dir.File("zero.mid");
        const char* const argv[] = {tool.tool, in.c_str(), out.c_str()};
        testing::internal::CaptureStderr();
        const int result = tool.entry(3, argv);
        const std::string reports = testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, 0) << reports;
        EXPECT_EQ(ConversionCheck::InPlace(in, kFormat0, out, tool.target).Difference(), "");
        // A file of another format than the conversion's is none of its results.
        EXPECT_EQ(ConversionCheck::InPlace(in, kFormat0, out, kFormat0).Difference(),
                  "the converted file is of format " + std::to_string(tool.target));
        Falsify(out);
        EXPECT_FALSE(ConversionCheck::InPlace(in, kFormat0, out, tool.target).Matches());
    }
}

// A long event is compared whole wherever it is read from: a cursor's window, its copy of an event
// larger than its window (a source of many tracks gives each a small one), or, beyond 64 KiB, its
// length and hash. One changed byte at the end of a system exclusive message or a text is caught.
TEST(ConversionCheckTest, LongEventsAreComparedToTheirLastByte)
{
    TempDir dir;
    constexpr int kSourceTracks = 100;
    const std::string source = dir.File("tracks.mid");
    const std::string result = dir.File("merged.mid");
    const auto events = [](const Bytes& sysex, const Bytes& text) {
        return Concat({{0x00, 0xF0},
                       VarLen(static_cast<uint32_t>(sysex.size() + 1)),
                       sysex,
                       {0xF7, 0x00, 0xFF, 0x01},
                       VarLen(static_cast<uint32_t>(text.size())),
                       text,
                       EndOfTrack()});
    };
    const std::string sysexShown = "F0 00 01 02 03 04 05 06 07 08 09 0A ... at tick 0";
    const std::string textShown = "FF 01 00 01 02 03 04 05 06 07 08 09 ... at tick 0";
    for (const size_t length : {size_t{100}, size_t{20000}, size_t{70000}}) {
        SCOPED_TRACE(length);
        Bytes body(length);
        for (size_t i = 0; i < length; ++i)
            body[i] = static_cast<unsigned char>(i % 100);
        Bytes changed = body;
        changed.back() ^= 0x01;
        SmfBuilder tracks;
        tracks.Header(1, -1, fixtures::kDivision).Track(events(body, body));
        for (int track = 1; track < kSourceTracks; ++track)
            tracks.Track(EndOfTrack());
        tracks.WriteTo(source);
        const struct {
            Bytes sysex;
            Bytes text;
            std::string difference;
        } results[] = {
            {body, body, ""},
            {changed, body, "first difference: the source has " + sysexShown + ", the converted file " + sysexShown},
            {body, changed, "first difference: the source has " + textShown + ", the converted file " + textShown},
        };
        for (const auto& merged : results) {
            SmfBuilder().Header(0, -1, fixtures::kDivision).Track(events(merged.sysex, merged.text)).WriteTo(result);
            EXPECT_EQ(ConversionCheck::InPlace(source, kFormat1, result, kFormat0).Difference(), merged.difference);
        }
    }
}

}  // namespace
