// The verified conversion: a converter that writes a subtly wrong file is caught, the file restored
// from its backup (or the wrong song file removed) and the failure reported with the first
// difference; correct conversions of every route pass.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/support/ToolRun.h"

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

// A result holding the source's very track bytes is judged by reading the source alone, which must
// give what reading both would: a match, or a source that cannot be read to its end (here a note,
// then an undefined status byte), on the same-tracks route and on a song's.
TEST(ConversionCheckTest, ResultsOfTheSourcesOwnBytesAreReadAsBothWouldBe)
{
    TempDir dir;
    const std::string source = dir.File("source.mid");
    const std::string result = dir.File("result.mid");
    const struct {
        Bytes track;
        std::string difference;
    } cases[] = {
        {Concat({fixtures::Note(0, 60), fixtures::Note(9, 36, 3), EndOfTrack()}), ""},
        {Concat({fixtures::Note(0, 60), Bytes{0x00, 0xF1}, EndOfTrack()}), "the source cannot be read to its end"},
    };
    for (const auto& c : cases) {
        SmfBuilder().Header(0, -1, fixtures::kDivision).Track(c.track).WriteTo(source);
        SmfBuilder().Header(2, -1, fixtures::kDivision).Track(c.track).WriteTo(result);
        EXPECT_EQ(ConversionCheck::InPlace(source, kFormat0, result, kFormat2).Difference(), c.difference);

        SmfBuilder().Header(2, -1, fixtures::kDivision).Track(c.track).WriteTo(source);
        SmfBuilder()
            .Header(0, -1, fixtures::kDivision)
            .Track(Concat({fixtures::TempoEvent(), c.track}))
            .WriteTo(result);
        EXPECT_EQ(ConversionCheck::Song(source, 1, result, kFormat0).Difference(), c.difference);
    }
    // A song file whose leading tempo is not the default one holds other events.
    SmfBuilder()
        .Header(0, -1, fixtures::kDivision)
        .Track(Concat({Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x21}, cases[0].track}))
        .WriteTo(result);
    SmfBuilder().Header(2, -1, fixtures::kDivision).Track(cases[0].track).WriteTo(source);
    EXPECT_FALSE(ConversionCheck::Song(source, 1, result, kFormat0).Matches());
}

// A track longer than one piece of the byte comparison (64 KiB), copied with its last note changed:
// the copy is compared to its end, on the same-tracks route and on a song's.
TEST(ConversionCheckTest, ACopiedTrackIsComparedPastItsFirstPiece)
{
    TempDir dir;
    const std::string source = dir.File("source.mid");
    const std::string result = dir.File("result.mid");
    constexpr int kNotes = 9000;  // 8 bytes each
    Bytes notes;
    for (int note = 1; note < kNotes; ++note) {
        const Bytes next = fixtures::Note(0, 60);
        notes.insert(notes.end(), next.begin(), next.end());
    }
    const Bytes track = Concat({notes, fixtures::Note(0, 60), EndOfTrack()});
    const Bytes changed = Concat({notes, fixtures::Note(0, 61), EndOfTrack()});
    const std::string lastNoteAt = " at tick " + std::to_string((kNotes - 1) * fixtures::kDivision);
    const std::string difference =
        "first difference: the source has 90 3C 40" + lastNoteAt + ", the converted file 90 3D 40" + lastNoteAt;

    SmfBuilder().Header(0, -1, fixtures::kDivision).Track(track).WriteTo(source);
    SmfBuilder().Header(2, -1, fixtures::kDivision).Track(changed).WriteTo(result);
    EXPECT_EQ(ConversionCheck::InPlace(source, kFormat0, result, kFormat2).Difference(), difference);

    SmfBuilder().Header(2, -1, fixtures::kDivision).Track(track).WriteTo(source);
    SmfBuilder().Header(0, -1, fixtures::kDivision).Track(Concat({fixtures::TempoEvent(), changed})).WriteTo(result);
    EXPECT_EQ(ConversionCheck::Song(source, 1, result, kFormat0).Difference(), difference);
}

// A split whose result has one more track than the channels need, unreadable from its first event,
// is no good result even though every event of the source has its place.
TEST(ConversionCheckTest, ASplitWithAnUnreadableTrackDoesNotMatch)
{
    TempDir dir;
    const std::string source = dir.File("source.mid");
    const std::string result = dir.File("result.mid");
    SmfBuilder()
        .Header(0, -1, fixtures::kDivision)
        .Track(Concat({fixtures::TempoEvent(), fixtures::Note(0, 60), EndOfTrack()}))
        .WriteTo(source);
    SmfBuilder()
        .Header(1, -1, fixtures::kDivision)
        .Track(Concat({fixtures::TempoEvent(), EndOfTrack()}))
        .Track(Concat({fixtures::Note(0, 60), EndOfTrack()}))
        .Track(Bytes{0x00, 0xF1})
        .WriteTo(result);
    EXPECT_EQ(ConversionCheck::InPlace(source, kFormat0, result, kFormat1).Difference(),
              "the converted file cannot be read to its end");
}

// The merge's order, stated as a sort: by time, on equal times by track, a track's own events in
// their order. 70 tracks (more than one word of track bits), all at tick 0, every other one twice
// there, and all again after a pause longer than the merge's wheel of times, with texts among
// them. The right order matches; a result that breaks it in any of those places gives the source's
// event where the result's first went wrong.
TEST(ConversionCheckTest, TheMergeTakesEqualTimesTrackByTrack)
{
    TempDir dir;
    constexpr int kTracks = 70;
    constexpr uint32_t kPause = 3000;
    struct Timed {
        uint32_t time;
        int track;
        Bytes event;
    };
    std::vector<Timed> events;
    SmfBuilder source;
    source.Header(1, -1, fixtures::kDivision);
    for (int track = 0; track < kTracks; ++track) {
        const auto channel = static_cast<unsigned char>(track % 16);
        const auto key = static_cast<unsigned char>(track);
        std::vector<Timed> own = {{0, track, {static_cast<unsigned char>(0x90 | channel), key, 0x40}}};
        if (track % 2 == 0)
            own.push_back({0, track, {static_cast<unsigned char>(0x90 | channel), key, 0x41}});
        const uint32_t later = kPause + static_cast<uint32_t>(track % 4);
        own.push_back({later, track, {static_cast<unsigned char>(0xB0 | channel), 0x07, key}});
        if (track % 10 == 0)
            own.push_back({later, track, {0xFF, 0x01, 0x01, static_cast<unsigned char>('a' + track / 10)}});
        Bytes bytes;
        uint32_t time = 0;
        for (const Timed& event : own) {
            bytes = Concat({bytes, VarLen(event.time - time), event.event});
            time = event.time;
        }
        source.Track(Concat({bytes, EndOfTrack()}));
        events.insert(events.end(), own.begin(), own.end());
    }
    source.WriteTo(dir.File("tracks.mid"));
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.time != b.time ? a.time < b.time : a.track < b.track;
    });
    // The place in the sorted events of a track's first event at a time.
    const auto at = [&events](uint32_t time, int track) {
        return static_cast<size_t>(std::find_if(events.begin(), events.end(),
                                                [&](const Timed& e) { return e.time == time && e.track == track; }) -
                                   events.begin());
    };
    const struct {
        const char* change;
        size_t first;
        size_t second;  // swapped with first
        const char* difference;
    } results[] = {
        {"none", 0, 0, ""},
        {"two tracks' events at one time across a word of tracks", at(0, 63), at(0, 64),
         "first difference: the source has 9F 3F 40 at tick 0, the converted file 90 40 40 at tick 0"},
        {"a track's two events at one time parted", at(0, 0) + 1, at(0, 1),
         "first difference: the source has 90 00 41 at tick 0, the converted file 91 01 40 at tick 0"},
        {"after the pause, a text and the next track's event", at(kPause, 0) + 1, at(kPause, 4),
         "first difference: the source has FF 01 61 at tick 3000, the converted file B4 07 04 at tick 3000"},
    };
    for (const auto& result : results) {
        SCOPED_TRACE(result.change);
        std::vector<Timed> merged = events;
        std::swap(merged[result.first], merged[result.second]);
        Bytes track;
        uint32_t time = 0;
        for (const Timed& event : merged) {
            track = Concat({track, VarLen(event.time - time), event.event});
            time = event.time;
        }
        SmfBuilder().Header(0, -1, fixtures::kDivision).Track(Concat({track, EndOfTrack()})).WriteTo(dir.File("0.mid"));
        EXPECT_EQ(ConversionCheck::InPlace(dir.File("tracks.mid"), kFormat1, dir.File("0.mid"), kFormat0).Difference(),
                  result.difference);
    }
}

// Every kind of channel message, under running status or not, after deltas of one to three bytes, in
// a track of many windows: the check reads most events straight from a window and the rest, at a
// window's end or beside a long event, through the reader; the real conversions of each route match.
TEST(ConversionCheckTest, ChannelMessagesReadAlikeInAndAcrossWindows)
{
    TempDir dir;
    const unsigned char kinds[] = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
    Bytes events = fixtures::TempoEvent();
    uint32_t seed = 1;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % range;
    };
    int running = -1;
    for (int i = 0; i < 60000; ++i) {
        const uint32_t deltas[] = {0, 1 + next(100), 128 + next(2000), 16384 + next(100)};
        const Bytes delta = VarLen(deltas[next(4)]);
        events.insert(events.end(), delta.begin(), delta.end());
        if (next(200) == 0) {
            events.insert(events.end(), {0xF0, 0x03, 0x43, static_cast<unsigned char>(next(128)), 0xF7});
            running = -1;
            continue;
        }
        const int status = kinds[next(7)] | static_cast<int>(next(16));
        if (status != running || next(4) == 0)
            events.push_back(static_cast<unsigned char>(status));
        running = status;
        events.push_back(static_cast<unsigned char>(next(128)));
        if ((status & 0xE0) != 0xC0)
            events.push_back(static_cast<unsigned char>(next(3) == 0 ? 0 : next(128)));  // note-ons of velocity 0
    }
    const std::string zero = dir.File("zero.mid");
    SmfBuilder().Header(0, -1, fixtures::kDivision).Track(Concat({events, EndOfTrack()})).WriteTo(zero);
    const std::string one = dir.File("one.mid");
    const std::string two = dir.File("two.mid");
    const std::string merged = dir.File("merged.mid");
    const struct {
        ConverterEntry entry;
        std::vector<std::string> arguments;
        std::string source;
        int sourceFormat;
        int target;
    } routes[] = {
        {chansplt_main, {"chansplt", zero, one}, zero, kFormat0, kFormat1},
        {songpack_main, {"songpack", zero, two}, zero, kFormat0, kFormat2},
        {trakmerg_main, {"trakmerg", "-quiet", one, merged}, one, kFormat1, kFormat0},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.arguments[0]);
        std::vector<const char*> argv;
        for (const std::string& argument : route.arguments)
            argv.push_back(argument.c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = route.entry(static_cast<int>(argv.size()), argv.data());
        testing::internal::GetCapturedStdout();
        const std::string reports = testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, 0) << reports;
        EXPECT_EQ(ConversionCheck::InPlace(route.source, route.sourceFormat, route.arguments.back(), route.target)
                      .Difference(),
                  "");
    }
}

// A system exclusive message starting in the last bytes of its cursor's window (the window of the
// source's one track, 64 KiB from the track's start, ends 1 to 20 bytes after its status byte) is
// framed as anywhere else, and its bytes, read from the file, compared with the result's, read in
// its window: a real split matches, and one changed last byte is caught.
TEST(ConversionCheckTest, SystemExclusiveMessagesAtAWindowsEndAreReadWhole)
{
    TempDir dir;
    constexpr unsigned kWindow = 64 * 1024;
    constexpr unsigned kTextHead = 6;  // delta, FF 01 and a length of three bytes
    Bytes body(129);                   // a length of two bytes, with the F7
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>(i % 100);
    const auto file = [&](unsigned held, bool changed) {
        // The text ends where the message's delta lies: its status byte is held bytes before the
        // window's end.
        const unsigned textLength = kWindow - held - 1 - kTextHead;
        Bytes sysex = Concat({{0x00, 0xF0}, VarLen(static_cast<uint32_t>(body.size() + 1)), body, {0xF7}});
        if (changed)
            sysex[sysex.size() - 2] ^= 0x01;
        const Bytes events = Concat({{0x00, 0xFF, 0x01},
                                     VarLen(textLength),
                                     Bytes(textLength, 'a'),
                                     sysex,
                                     fixtures::Note(3, 60),
                                     EndOfTrack()});
        const std::string path = dir.File(std::to_string(held) + (changed ? "-changed.mid" : ".mid"));
        SmfBuilder().Header(0, -1, fixtures::kDivision).Track(events).WriteTo(path);
        return path;
    };
    const std::string shown = "F0 00 01 02 03 04 05 06 07 08 09 0A ... at tick 0";
    for (unsigned held = 1; held <= 20; ++held) {
        SCOPED_TRACE(held);
        const std::string source = file(held, false);
        const std::string split = dir.File("split.mid");
        const std::string changedSplit = dir.File("changed-split.mid");
        ASSERT_EQ(RunTool(chansplt_main, {"chansplt", source, split}).result, 0);
        ASSERT_EQ(RunTool(chansplt_main, {"chansplt", file(held, true), changedSplit}).result, 0);
        EXPECT_EQ(ConversionCheck::InPlace(source, kFormat0, split, kFormat1).Difference(), "");
        EXPECT_EQ(ConversionCheck::InPlace(source, kFormat0, changedSplit, kFormat1).Difference(),
                  "first difference: the source has " + shown + ", the converted file " + shown);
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
