// Reader tests: the default callbacks, for subclasses that override only the general ones.
#include <gtest/gtest.h>

#include "tests/engine/ReaderTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Overrides only the general controller callback (and, optionally, the deltas).
class ControllerOnlyReader : public MidiReader {
public:
    // The parameter hides the member of the same name, so the initialiser sets the member from the
    // argument.
    ControllerOnlyReader(const char* path, bool withDeltas) : MidiReader(path, nullptr, 0), withDeltas(withDeltas) {}
    void OnController(int channel, int controller, int value) override
    {
        seen.push_back("Controller " + std::to_string(channel) + " " + std::to_string(controller) + " " +
                       std::to_string(value));
    }
    void OnDeltaTime(unsigned delta) override
    {
        // Deltas go into the same list as the controller calls, so a comparison also checks how
        // the two interleave.
        if (withDeltas)
            seen.push_back("Delta " + std::to_string(delta));
    }
    bool withDeltas;
    Lines seen;
};

// Writes the events as a one-track file, reads it and returns the recorded calls in order. A
// failed read is reported but the calls so far are still returned; ASSERT_TRUE would not compile
// in a function that returns a value.
Lines ControllerCalls(const Bytes& events, bool withDeltas)
{
    // Declared before the reader, so the directory object outlives it.
    TempDir dir;
    std::string path = dir.File("c.mid");
    SmfBuilder::WriteFileBytes(path, OneTrack(events));
    ControllerOnlyReader reader(path.c_str(), withDeltas);
    EXPECT_TRUE(reader.ReadFile());
    return reader.seen;
}

TEST(ReaderCallbacks, SpecificControllersForwardToOnController)
{
    Bytes events;
    Lines expected;
    for (int number : {0, 1, 2, 4, 5, 6, 7, 10, 11, 32, 64, 91, 93, 96, 97, 100, 101, 3}) {
        // Delta 0, a control change on channel 2, the controller number and value 9. Number 7 must
        // therefore come back as "Controller 2 7 9".
        events.insert(events.end(), {0x00, 0xB2, static_cast<unsigned char>(number), 0x09});
        expected.push_back("Controller 2 " + std::to_string(number) + " 9");
    }
    EXPECT_EQ(ControllerCalls(events, false), expected);
}

TEST(ReaderCallbacks, PitchBendRangeIsGivenBackAsItsControllers)
{
    // Controllers 101 and 100 at 0 select the pitch bend range, and controller 6 sets it to 2
    // semitones. The events hold three deltas: 3, 0 and 0.
    Bytes events = {0x03, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x02};
    // The fourth delta has no controller after it: it belongs to what follows the sequence in the
    // track.
    EXPECT_EQ(ControllerCalls(events, true), (Lines{"Delta 3", "Controller 0 101 0", "Delta 0", "Controller 0 100 0",
                                                    "Delta 0", "Controller 0 6 2", "Delta 0"}));
}

class SysexOnlyReader : public MidiReader {
public:
    using MidiReader::MidiReader;
    void OnSysex(unsigned, const unsigned char*) override { ++sysex; }
    int sysex = 0;
};

TEST(ReaderCallbacks, ResetsDoNotFallBackToOnSysex)
{
    TempDir dir;
    std::string path = dir.File("s.mid");
    // A General MIDI reset: length 5, then 7E 7F 09 01 F7.
    SmfBuilder::WriteFileBytes(path, OneTrack({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    SysexOnlyReader reader(path.c_str(), nullptr, 0);
    EXPECT_TRUE(reader.ReadFile());
    EXPECT_EQ(reader.sysex, 0);
}

TEST(ReaderCallbacks, DefaultsReadQuietlyAndWarnOfHugePauses)
{
    TempDir dir;
    std::string valid = dir.File("v.mid");
    // A tempo of 500000 microseconds per quarter note, note 60 held for 0x60 = 96 ticks, then a
    // short sysex, so meta, channel and sysex defaults all run.
    SmfBuilder::WriteFileBytes(valid, OneTrack({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C,
                                                0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xF0, 0x02, 0x01, 0xF7}));
    std::string paused = dir.File("p.mid");
    // 0x1000000 is 16777216 ticks, which still fits a four-byte delta (88 80 80 00), so the reader
    // warns but the read succeeds.
    SmfBuilder::WriteFileBytes(paused, OneTrack(Concat({VarLen(0x1000000), {0xF8}})));

    // Only one stderr capture can be active at a time, so each reader's capture is collected
    // before the next begins.
    testing::internal::CaptureStderr();
    MidiReader plain(valid.c_str(), nullptr, 0);
    EXPECT_TRUE(plain.ReadFile());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    MidiReader pausing(paused.c_str(), nullptr, 0);
    EXPECT_TRUE(pausing.ReadFile());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: Unrealistic large pause found\n");

    testing::internal::CaptureStderr();
    // Nothing was written under this name: the failure shows in the null file and the false
    // result, not on stderr.
    MidiReader missing(dir.File("absent.mid").c_str(), nullptr, 0);
    EXPECT_EQ(missing.File(), nullptr);
    EXPECT_FALSE(missing.ReadFile());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
