// Reader tests: the quick track loop, with virtual or direct callbacks, reports exactly what the
// general loop reports event by event, also when the callbacks move the reader, stop it or change
// its flags midway.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/ReaderTestSupport.h"
#include "tests/support/Dice.h"

namespace {

// How often the events of a track have their status byte: the quick loop decodes each mix its
// own way, and a track whose mix changes midway changes the way too.
enum class Mix {
    Shared,         // running status where the status repeats, mostly
    StatusBytes,    // a status byte on each event
    RunningStatus,  // one channel, nearly all note ons: running status nearly always
    Changing        // each of the three above for a stretch, in turn
};

// A track of every kind of channel message in random order, with running status, an occasional
// text event and system exclusive message, and pitch-bend-range sequences: several windows long.
Bytes MixedTrack(int events, Mix mix)
{
    static const int kControllers[] = {0, 1, 7, 10, 11, 64, 91, 93, 100, 101, 6, 16, 121};
    Dice dice(7);
    Bytes track;
    int running = -1;
    Mix now = mix;
    auto put = [&](int delta, int status, Bytes data) {
        Bytes event = VarLen(static_cast<uint32_t>(delta));
        if (status != running || now == Mix::StatusBytes || (now == Mix::Shared && dice.Roll(8) == 0))
            event.push_back(static_cast<unsigned char>(status));
        running = status;
        event.insert(event.end(), data.begin(), data.end());
        track.insert(track.end(), event.begin(), event.end());
    };
    for (int i = 0; i < events; ++i) {
        if (mix == Mix::Changing)
            now = static_cast<Mix>(i / 700 % 3);
        bool oneChannel = now == Mix::RunningStatus;
        int channel = oneChannel ? 0 : dice.Roll(3);
        int delta = dice.Roll(4) == 0 ? dice.Roll(300) : 0;
        unsigned char value = static_cast<unsigned char>(dice.Roll(128));
        int kind = oneChannel && dice.Roll(30) != 0 ? 11 : dice.Roll(12);
        switch (kind) {
        case 0:
            put(delta, 0xB0 | channel, {static_cast<unsigned char>(kControllers[dice.Roll(13)]), value});
            break;
        case 1:
            put(delta, 0xB0 | channel, {101, 0});
            put(0, 0xB0 | channel, {100, 0});
            put(0, 0xB0 | channel, {6, 2});
            break;
        case 2:
            put(delta, 0xC0 | channel, {value});
            break;
        case 3:
            put(delta, 0xE0 | channel, {value, static_cast<unsigned char>(dice.Roll(128))});
            break;
        case 4:
            put(delta, 0xD0 | channel, {value});
            break;
        case 5:
            track.insert(track.end(), {0x00, 0xFF, 0x01, 0x02, 'h', 'i'});
            running = -1;  // keep the generator simple: a status byte follows
            break;
        case 6:
            track.insert(track.end(), {0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7});
            running = -1;
            break;
        default:
            put(delta, (oneChannel || dice.Roll(2) ? 0x90 : 0x80) | channel,
                {static_cast<unsigned char>(36 + dice.Roll(48)), value});
            break;
        }
    }
    return Concat({track, EndOfTrack()});
}

enum class Move {
    None,
    SkipInDelta,
    PeekFarInDelta,
    RunningStatusInDelta,
    AbortInNote,
    StopTrackInNote,
    RunningStatusInNote,
    GenericFromController
};

// Does its move at the callback of its kind that comes at the given count.
template <class Base> class MovingReader : public Base {
public:
    using Base::Base;
    Move move = Move::None;
    int at = 0;

    void OnDeltaTime(unsigned delta) override
    {
        Base::OnDeltaTime(delta);
        if (Due(Move::SkipInDelta))
            this->Skip(3);
        if (Due(Move::PeekFarInDelta))
            this->Peek(1500);
        if (Due(Move::RunningStatusInDelta))
            this->runningStatus = 0xE2;  // the next event without a status byte is a pitch bend
    }
    void OnNoteOn(int channel, int note, int velocity) override
    {
        Base::OnNoteOn(channel, note, velocity);
        if (Due(Move::AbortInNote))
            this->abort = true;
        if (Due(Move::StopTrackInNote))
            this->trackStop = true;
        if (Due(Move::RunningStatusInNote))
            this->runningStatus = 0xB1;
    }
    void OnController(int channel, int controller, int value) override
    {
        Base::OnController(channel, controller, value);
        if (Due(Move::GenericFromController))
            this->flags |= GenericControllers;
    }

private:
    int m_calls = 0;
    bool Due(Move kind) { return move == kind && ++m_calls == at; }
};

class VirtualMovingReader final : public MovingReader<RecordingReader> {
public:
    using MovingReader::MovingReader;
};

class DirectMovingReader final : public DirectCallbacks<DirectMovingReader, MovingReader<RecordingReader>> {
public:
    using DirectCallbacks::DirectCallbacks;
};

// Every event the general way: the reference for the quick loop.
class OneByOneMovingReader final : public MovingReader<RecordingReader> {
public:
    using MovingReader::MovingReader;

protected:
    QuickStep ReadQuickEvents(int) override { return QuickStep::Declined; }
};

template <class Reader> std::pair<bool, std::vector<std::string>> ReadMoving(const std::string& path, Move move, int at)
{
    Reader reader(path.c_str());
    reader.move = move;
    reader.at = at;
    bool ok = reader.ReadFile();
    return {ok, reader.Texts()};
}

// The quick loop, with virtual and with direct callbacks, against the general loop on the file at
// path, each callback moving the reader in its own way. everyMoveShows: each move changes what is
// reported (a move of running status shows only where running status is used).
void ExpectQuickLoopAsGeneralLoop(const std::string& path, bool everyMoveShows)
{
    const struct {
        Move move;
        int at;
    } cases[] = {
        {Move::None, 0},
        {Move::SkipInDelta, 5},
        {Move::SkipInDelta, 700},
        {Move::PeekFarInDelta, 9},
        {Move::PeekFarInDelta, 1200},
        {Move::RunningStatusInDelta, 6},
        {Move::RunningStatusInDelta, 597},
        {Move::AbortInNote, 400},
        {Move::StopTrackInNote, 300},
        {Move::RunningStatusInNote, 4},
        {Move::RunningStatusInNote, 608},
        {Move::GenericFromController, 10},
    };
    auto unmoved = ReadMoving<OneByOneMovingReader>(path, Move::None, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE("move " + std::to_string(static_cast<int>(c.move)) + " at " + std::to_string(c.at));
        auto expected = ReadMoving<OneByOneMovingReader>(path, c.move, c.at);
        if (everyMoveShows && c.move != Move::None && c.move != Move::PeekFarInDelta) {
            EXPECT_NE(expected.second, unmoved.second);  // the move shows (a peek moves only the window)
        }
        auto virtualCalls = ReadMoving<VirtualMovingReader>(path, c.move, c.at);
        auto direct = ReadMoving<DirectMovingReader>(path, c.move, c.at);
        EXPECT_EQ(virtualCalls.first, expected.first);
        EXPECT_EQ(virtualCalls.second, expected.second);
        EXPECT_EQ(direct.first, expected.first);
        EXPECT_EQ(direct.second, expected.second);
        EXPECT_GT(expected.second.size(), c.move == Move::None ? 5000u : 10u);
    }
}

TEST(ReaderQuickLoop, ReportsWhatTheGeneralLoopDoesWhateverTheCallbacksDo)
{
    TempDir dir;
    for (Mix mix : {Mix::Shared, Mix::StatusBytes, Mix::RunningStatus, Mix::Changing}) {
        SCOPED_TRACE("mix " + std::to_string(static_cast<int>(mix)));
        std::string path = dir.File("mixed.mid");
        SmfBuilder::WriteFileBytes(path, SmfBuilder().Header(0, 1, 96).Track(MixedTrack(3000, mix)).Build());
        ExpectQuickLoopAsGeneralLoop(path, mix == Mix::Shared);
    }
}

// Takes the pan controller by its own callback and leaves the other specific ones to the reader's
// defaults, which pass them on to OnController.
class PanAndControllers : public MidiReader {
public:
    using MidiReader::MidiReader;
    std::vector<std::string> seen;

    void OnController(int channel, int controller, int value) override
    {
        seen.push_back("Controller " + std::to_string(channel) + " " + std::to_string(controller) + " " +
                       std::to_string(value));
    }
    void OnPan(int channel, int value) override
    {
        seen.push_back("Pan " + std::to_string(channel) + " " + std::to_string(value));
    }
};

class DirectPanAndControllers final : public DirectCallbacks<DirectPanAndControllers, PanAndControllers> {
public:
    using DirectCallbacks::DirectCallbacks;
};

// A final reader's quick runs hand a controller whose own callback is the default straight to
// OnController: the same calls as through the default, and an own callback still gets its own.
TEST(ReaderQuickLoop, ControllersLeftToTheDefaultsReachOnControllerAsThroughThem)
{
    TempDir dir;
    std::string path = dir.File("mixed.mid");
    SmfBuilder::WriteFileBytes(path, SmfBuilder().Header(0, 1, 96).Track(MixedTrack(3000, Mix::Shared)).Build());
    PanAndControllers throughDefaults(path.c_str(), nullptr, MidiStream::ReadWindowed);
    DirectPanAndControllers direct(path.c_str(), nullptr, MidiStream::ReadWindowed);
    ASSERT_TRUE(throughDefaults.ReadFile());
    ASSERT_TRUE(direct.ReadFile());
    EXPECT_EQ(direct.seen, throughDefaults.seen);
    auto starting = [&](const std::string& text) {
        return std::count_if(direct.seen.begin(), direct.seen.end(),
                             [&](const std::string& line) { return line.rfind(text, 0) == 0; });
    };
    EXPECT_GT(starting("Pan "), 10);
    EXPECT_GT(starting("Controller 0 7 "), 0);  // volume, left to its default
}

}  // namespace
