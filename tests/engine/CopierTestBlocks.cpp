// Copier tests: block copies. A final copier on BlockCopier, which copies runs of channel messages
// as blocks of source bytes, must write exactly what MidiCopier writes event by event, whatever
// forms the source uses and whatever channel map and running-status setting the copy has.
#include <string>
#include <utility>
#include <vector>

#include "engine/BlockCopier.h"
#include "engine/OwnBytesRun.h"
#include "tests/engine/CopierTestCopy.h"
#include "tests/engine/WriterTestBytes.h"
#include "tests/support/Dice.h"
#include "tests/support/MixedTrack.h"

namespace {

class BlockTestCopier final : public BlockCopier<BlockTestCopier> {
public:
    using BlockCopier::BlockCopier;
};

// Both copies of source, block by block and event by event.
void ExpectSameCopies(const Bytes& source, const CopierSetUp& setUp, const std::string& what)
{
    Copy byEvents = CopyOf(source, setUp);
    Copy byBlocks = CopyOf<BlockTestCopier>(source, setUp);
    EXPECT_EQ(Hex(byBlocks.bytes), Hex(byEvents.bytes)) << what;
    EXPECT_EQ(byBlocks.lastTrackTicks, byEvents.lastTrackTicks) << what;
}

struct CopySetting {
    const char* what;
    CopierSetUp setUp;
};

const std::vector<CopySetting>& CopySettings()
{
    static const std::vector<CopySetting> settings = {
        {"as it is", {}},
        {"channels renumbered and dropped",
         [](MidiCopier& copier) {
             copier.channelMap[2] = 5;
             copier.channelMap[9] = -1;
         }},
    };
    return settings;
}

// A one-track file of events between two long runs of notes as the writer writes them: a file of a
// few bytes would report a percentage at every event, and runs stop at each.
Bytes PaddedFile(const Bytes& events)
{
    Bytes notes;
    for (int i = 0; i < 2000; ++i)
        notes.insert(notes.end(), {0x00, 0x91, static_cast<unsigned char>(i % 100), 0x40, 0x01, 0x81,
                                   static_cast<unsigned char>(i % 100), 0x40});
    return SmfBuilder().Header(0, 1, 96).Track(Concat({notes, events, notes, EndOfTrack()})).Build();
}

// Counts the pitch-bend ranges it copies: a callback outside the channel messages that a block copy
// must still call.
class RangeCountingCopier final : public BlockCopier<RangeCountingCopier> {
public:
    using BlockCopier::BlockCopier;
    void OnPitchBendRange(int channel, int semitones) override
    {
        ++ranges;
        MidiCopier::OnPitchBendRange(channel, semitones);
    }
    int ranges = 0;
};

TEST(CopierBlocks, SameBytesAsTheEventByEventCopy)
{
    struct BlockCase {
        const char* what;
        Bytes events;  // before the end of track
    };
    const std::vector<BlockCase> cases = {
        {"notes as the writer writes them", {0x00, 0x97, 0x3C, 0x64, 0x10, 0x3C, 0x00, 0x00, 0x87, 0x3E, 0x40}},
        {"a silent note-off after a note-on", {0x00, 0x97, 0x3C, 0x64, 0x10, 0x87, 0x3C, 0x00}},
        {"a silent note-on after a controller", {0x00, 0xB7, 0x07, 0x64, 0x10, 0x97, 0x3C, 0x00}},
        {"a silent note-off after another channel's note-on", {0x00, 0x97, 0x3C, 0x64, 0x10, 0x88, 0x3C, 0x00}},
        {"a silent note-on after a note-off", {0x00, 0x87, 0x3C, 0x40, 0x10, 0x97, 0x3C, 0x00, 0x00, 0x3E, 0x00}},
        {"one-byte messages", {0x00, 0xC7, 0x05, 0x00, 0xD7, 0x40, 0x81, 0x00, 0xC7, 0x06, 0x00, 0x97, 0x3C, 0x64}},
        {"controllers under running status", {0x00, 0xB7, 0x07, 0x64, 0x00, 0x0A, 0x40, 0x00, 0x97, 0x3C, 0x64}},
        {"a note status written again", {0x00, 0x97, 0x3C, 0x64, 0x00, 0x97, 0x3E, 0x64}},
        {"a delta with a leading zero group", {0x00, 0x97, 0x3C, 0x64, 0x80, 0x10, 0x3E, 0x64}},
        {"a dropped channel's delta goes on",
         {0x05, 0x99, 0x24, 0x64, 0x07, 0x97, 0x3C, 0x64, 0x03, 0x99, 0x24, 0x00, 0x01, 0x97, 0x3C, 0x00}},
        {"pitch bend range", {0x00, 0xB7, 0x65, 0x00, 0x00, 0xB7, 0x64, 0x00, 0x00, 0xB7, 0x06, 0x0C}},
    };
    for (const CopySetting& setting : CopySettings())
        for (const BlockCase& c : cases)
            ExpectSameCopies(PaddedFile(c.events), setting.setUp, std::string(c.what) + ", " + setting.what);
}

TEST(CopierBlocks, PitchBendRangesReachTheirCallback)
{
    TempDir dir;
    std::string in = dir.File("in.mid");
    std::string out = dir.File("out.mid");
    const Bytes range = {0x00, 0xB7, 0x65, 0x00, 0x00, 0xB7, 0x64, 0x00, 0x00, 0xB7, 0x06, 0x0C};
    SmfBuilder::WriteFileBytes(in,
                               PaddedFile(Concat({{0x00, 0x97, 0x3C, 0x64}, range, {0x10, 0x97, 0x3C, 0x00}, range})));
    RangeCountingCopier copier(in.c_str(), nullptr);
    MidiWriter writer(out.c_str());
    copier.SetWriter(&writer);
    EXPECT_TRUE(copier.ReadFile());
    EXPECT_EQ(copier.ranges, 2);
}

// Where a run of events taken as they stand ends: before the first event the writer would write
// otherwise, given its last status, or one the run leaves to the event-by-event copy.
TEST(CopierBlocks, OwnBytesRunsStopWhereTheWriterWritesOtherwise)
{
    struct RunCase {
        const char* what;
        int running;
        Bytes events;
        size_t taken;  // bytes
        uint32_t ticks;
        int status;     // after the run
        int lastEvent;  // offset of the last event taken, after its delta; -1 for none
    };
    const std::vector<RunCase> cases = {
        {"every kind as the writer writes it",
         0x97,
         {0x01, 0x3C, 0x64, 0x02, 0x87, 0x3C, 0x40, 0x03, 0xB7, 0x07, 0x64, 0x04, 0xA7,
          0x3C, 0x10, 0x06, 0xE7, 0x00, 0x40, 0x07, 0x97, 0x3C, 0x64, 0x00, 0x3C, 0x00},
         26,
         23,
         0x97,
         24},
        {"a silent note-on after a note-on of another channel", 0x98, {0x00, 0x97, 0x3C, 0x00}, 4, 0, 0x97, 1},
        {"a silent note-off after a controller", 0xB7, {0x00, 0x87, 0x3C, 0x00}, 4, 0, 0x87, 1},
        {"a note status written again", 0x97, {0x00, 0x97, 0x3C, 0x64}, 0, 0, 0x97, -1},
        {"a controller under running status", 0xB7, {0x00, 0x07, 0x64}, 0, 0, 0xB7, -1},
        {"key pressure under running status", 0xA7, {0x00, 0x3C, 0x10}, 0, 0, 0xA7, -1},
        {"a silent note-off after a note-on of another channel", 0x98, {0x00, 0x87, 0x3C, 0x00}, 0, 0, 0x98, -1},
        {"a silent note-on after a note-off", 0x87, {0x00, 0x97, 0x3C, 0x00}, 0, 0, 0x87, -1},
        {"a silent note-on after a pitch bend", 0xE7, {0x05, 0x97, 0x3C, 0x00}, 0, 0, 0xE7, -1},
        {"a two-byte delta", 0x97, {0x81, 0x00, 0x3C, 0x64}, 0, 0, 0x97, -1},
        {"a delta with a leading zero group", 0x97, {0x80, 0x00, 0x3C, 0x64}, 0, 0, 0x97, -1},
        {"an RPN MSB", 0xB7, {0x00, 0xB7, 0x07, 0x64, 0x00, 0xB7, 0x65, 0x00}, 4, 0, 0xB7, 1},
        {"a meta event", 0x97, {0x00, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x00}, 3, 0, 0x97, 1},
        {"a data byte with its top bit", 0x97, {0x00, 0x3C, 0x64, 0x00, 0xB7, 0x07, 0x80}, 3, 0, 0x97, 1},
        {"a one-byte message", 0x97, {0x00, 0x3C, 0x64, 0x00, 0xC7, 0x05, 0x00, 0xD7, 0x10}, 3, 0, 0x97, 1},
    };
    for (const RunCase& c : cases) {
        Bytes bytes = c.events;
        bytes.resize(bytes.size() + kOwnEventBytes);
        const OwnBytesRun run = TakeOwnBytes(bytes.data(), bytes.data() + c.events.size(), c.running);
        EXPECT_EQ(run.end - bytes.data(), static_cast<ptrdiff_t>(c.taken)) << c.what;
        EXPECT_EQ(run.ticks, c.ticks) << c.what;
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.lastEvent ? run.lastEvent - bytes.data() : -1, c.lastEvent) << c.what;
    }
}

// Long tracks: runs cross window and percentage boundaries, and copies run with running status off too.
TEST(CopierBlocks, MixedFilesCopySameAsEventByEvent)
{
    std::vector<CopySetting> settings = CopySettings();
    settings.push_back({"running status off", [](MidiCopier&) { MidiWriter::UseRunningStatus = false; }});
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        Dice dice(seed);
        SmfBuilder file;
        file.Header(1, -1, 480);
        for (int track = 0; track < 3; ++track)
            file.Track(MixedTrack(dice, 3000));
        Bytes mixed = file.Build();
        // As written by the writer too: the common case, copied in long blocks.
        const std::vector<std::pair<const char*, Bytes>> sources = {{"mixed", mixed}, {"written", CopyOf(mixed).bytes}};
        for (const auto& source : sources)
            for (const CopySetting& setting : settings) {
                ExpectSameCopies(source.second, setting.setUp,
                                 std::string(source.first) + " " + std::to_string(seed) + ", " + setting.what);
                MidiWriter::UseRunningStatus = true;
            }
    }
}

}  // namespace
