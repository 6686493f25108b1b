// Writer tests: the bytes of every kind of event, running status, the note-off and time-signature
// rules, system exclusive shaping, resets, raw events and events copied from another file.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>
#include <vector>

#include "tests/engine/WriterTestBytes.h"

namespace {

// One row of a table: the calls made on a writer and the bytes they must leave. An expected list
// opens with the delta time of its first event, which is 0x00 wherever the calls add no delta.
struct EventCase {
    const char* what;
    WriterCalls calls;
    Bytes expected;  // the track's events before its end-of-track event
};

// Gives each row its own EventsBeforeEnd call, so no status or delta carries over between rows.
// Both sides are compared as hex text, so a failure prints readable bytes together with the name
// of the row, and the rows after it still run.
void ExpectEvents(const std::vector<EventCase>& cases)
{
    for (const EventCase& c : cases)
        EXPECT_EQ(Hex(EventsBeforeEnd(c.calls)), Hex(c.expected)) << c.what;
}

// Six bytes with both frame bytes. The length written for it is 5: the F0 is not counted, the F7
// is.
const unsigned char kSysexWithF0[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
const unsigned char kSysexWithoutF7[] = {0x41, 0x10, 0x42};
// The F7 sits at index 2, so the last two bytes lie behind the end of the message and must not
// reach the file.
const unsigned char kSysexWithTail[] = {0x7E, 0x7F, 0xF7, 0x01, 0x02};
const unsigned char kOnlyF0[] = {0xF0};
const unsigned char kNote[] = {0x3C, 0x64};
// Raw meta data starts with the type byte and the length; only the 0xFF status is passed apart
// from it.
const unsigned char kRawEndOfTrack[] = {0x2F, 0x00};
// The value is 0x07A120, or 500000, so these bytes match what WriteTempo(500000) writes after its
// 0xFF.
const unsigned char kRawTempo[] = {0x51, 0x03, 0x07, 0xA1, 0x20};

TEST(WriterEvents, ChannelAndSystemMessages)
{
    // Fourteen-bit values go out with their low seven bits first: pitch bend 8192 is 64 * 128 + 0
    // and gives 0x00 0x40. Other data bytes are cut to eight bits, not seven: 0x1C8 comes out as
    // 0xC8 and 0x80 stays 0x80, so keeping data within 0 to 127 is up to the caller.
    ExpectEvents({
        {"note on", [](MidiWriter& w) { w.WriteNoteOn(3, 60, 100); }, {0x00, 0x93, 0x3C, 0x64}},
        {"poly pressure", [](MidiWriter& w) { w.WritePolyPressure(1, 60, 5); }, {0x00, 0xA1, 0x3C, 0x05}},
        {"controller", [](MidiWriter& w) { w.WriteController(15, 7, 100); }, {0x00, 0xBF, 0x07, 0x64}},
        {"program", [](MidiWriter& w) { w.WriteProgramChange(2, 19); }, {0x00, 0xC2, 0x13}},
        {"channel pressure", [](MidiWriter& w) { w.WriteChannelPressure(4, 90); }, {0x00, 0xD4, 0x5A}},
        {"pitch bend centre", [](MidiWriter& w) { w.WritePitchBend(0, 8192); }, {0x00, 0xE0, 0x00, 0x40}},
        {"pitch bend top", [](MidiWriter& w) { w.WritePitchBend(1, 16383); }, {0x00, 0xE1, 0x7F, 0x7F}},
        {"song position", [](MidiWriter& w) { w.WriteSongPosition(16383); }, {0x00, 0xF2, 0x7F, 0x7F}},
        {"song select", [](MidiWriter& w) { w.WriteSongSelect(5); }, {0x00, 0xF3, 0x05}},
        {"data bytes are not masked", [](MidiWriter& w) { w.WriteNoteOn(0, 0x1C8, 0x80); }, {0x00, 0x90, 0xC8, 0x80}},
        {"real-time messages",
         [](MidiWriter& w) {
             // Each of these six calls yields two bytes, a zero delta and a status without data.
             w.WriteTuneRequest();
             w.WriteClock();
             w.WriteStart();
             w.WriteContinue();
             w.WriteStop();
             w.WriteActiveSensing();
         },
         {0x00, 0xF6, 0x00, 0xF8, 0x00, 0xFA, 0x00, 0xFB, 0x00, 0xFC, 0x00, 0xFE}},
    });
}

TEST(WriterEvents, ControllerShortcutsUseTheirNumbers)
{
    using Shortcut = void (MidiWriter::*)(int, int);
    // The member pointers share one signature, channel then value, so a single loop can check the
    // number each shortcut puts into its controller event.
    const std::vector<std::pair<Shortcut, int>> shortcuts = {
        {&MidiWriter::WriteBankSelect, 0},     {&MidiWriter::WriteModulation, 1},
        {&MidiWriter::WriteBreath, 2},         {&MidiWriter::WriteFootController, 4},
        {&MidiWriter::WritePortamentoTime, 5}, {&MidiWriter::WriteDataEntry, 6},
        {&MidiWriter::WriteVolume, 7},         {&MidiWriter::WritePan, 10},
        {&MidiWriter::WriteExpression, 11},    {&MidiWriter::WriteBankSelectLsb, 32},
        {&MidiWriter::WriteSustain, 64},       {&MidiWriter::WriteReverb, 91},
        {&MidiWriter::WriteChorus, 93},        {&MidiWriter::WriteDataIncrement, 96},
        {&MidiWriter::WriteDataDecrement, 97},
    };
    for (const auto& entry : shortcuts) {
        const Shortcut shortcut = entry.first;
        const int number = entry.second;
        // The parentheses around w.*shortcut are needed because a call binds tighter than the
        // member pointer operator. Channel 5 turns 0xB0 into 0xB5, and the value 33 is 0x21.
        Bytes events = EventsBeforeEnd([&](MidiWriter& w) { (w.*shortcut)(5, 33); });
        EXPECT_EQ(Hex(events), Hex({0x00, 0xB5, static_cast<unsigned char>(number), 0x21})) << number;
    }
}

TEST(WriterEvents, RunningStatusLeavesOutOnlyRepeatedNoteStatus)
{
    // A status byte is left out when a note event has the same status as the event before it and
    // its first data byte is below 0x80. The delta time stays: the second of two equal note-ons
    // shrinks from 0x00 0x90 0x3E 0x64 to 0x00 0x3E 0x64.
    ExpectEvents({
        {"two note-ons",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             w.WriteNoteOn(0, 62, 100);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x3E, 0x64}},
        {"two explicit note-offs",
         [](MidiWriter& w) {
             // With a velocity of 64 these stay real note-offs, so the status they share is 0x82
             // and not a note-on's.
             w.WriteNoteOff(2, 60, 64);
             w.WriteNoteOff(2, 62, 64);
         },
         {0x00, 0x82, 0x3C, 0x40, 0x00, 0x3E, 0x40}},
        {"a controller in between",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             // The controller puts 0xB0 in force, so a reader would take a bare 0x3C 0x50 for
             // another controller. The second note-on must name 0x90 again.
             w.WriteController(0, 7, 1);
             w.WriteNoteOn(0, 60, 0x50);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xB0, 0x07, 0x01, 0x00, 0x90, 0x3C, 0x50}},
        {"controllers always carry their status",
         [](MidiWriter& w) {
             w.WriteController(0, 7, 1);
             w.WriteController(0, 7, 2);
         },
         {0x00, 0xB0, 0x07, 0x01, 0x00, 0xB0, 0x07, 0x02}},
        {"a meta event in between",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             // A meta event cancels running status in a MIDI file, so the note behind it needs its
             // status although the last channel message was the same one.
             w.WriteTempo(500000);
             w.WriteNoteOn(0, 60, 100);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x64}},
        {"another channel",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             // The channel is the low half of the status byte, so 0x90 and 0x91 are different
             // statuses.
             w.WriteNoteOn(1, 60, 100);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x91, 0x3C, 0x64}},
        {"not in front of a byte from 0x80 up",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             // A first data byte of 0x80 right after the delta would be read as a status, so 0x90
             // is written out here. The third note may leave it out again: its first data byte is
             // 0x3C, and the velocity of 0x80 behind it does not count.
             w.WriteNoteOn(0, 0x80, 0x80);
             w.WriteNoteOn(0, 60, 0x80);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x80, 0x80, 0x00, 0x3C, 0x80}},
        {"two raw note-ons",
         [](MidiWriter& w) {
             // Raw note-ons pass through the same rule as WriteNoteOn: the second one loses its
             // 0x90.
             w.WriteRawEvent(0x90, 2, kNote);
             w.WriteRawEvent(0x90, 2, kNote);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x3C, 0x64}},
    });
}

TEST(WriterEvents, RunningStatusSwitchedOffWritesEveryStatus)
{
    // The switch is static and so shared by every writer in the process. It is set back right
    // after the bytes are taken, because the other tests here expect shortened note events.
    MidiWriter::UseRunningStatus = false;
    Bytes events = EventsBeforeEnd([](MidiWriter& w) {
        w.WriteNoteOn(0, 60, 100);
        // Switching running status off does not switch off the note-off rule: after a note-on, a
        // note-off of velocity 0 still becomes 0x90 with velocity 0, now with its status written
        // out.
        w.WriteNoteOff(0, 60, 0);
    });
    MidiWriter::UseRunningStatus = true;
    EXPECT_EQ(Hex(events), Hex({0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x3C, 0x00}));
}

TEST(WriterEvents, NoteOffOfVelocityZeroFollowsANoteOn)
{
    // A note-off of velocity 0 takes the note-on form when the event before it is a note-on, which
    // lets the status be left out on the same channel: 0x00 0x3C 0x00 instead of 0x00 0x80 0x3C
    // 0x00. After a controller or at the start of a track it stays 0x80.
    ExpectEvents({
        {"same channel",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             w.WriteNoteOff(0, 60, 0);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x3C, 0x00}},
        {"other channel",
         [](MidiWriter& w) {
             w.WriteNoteOn(1, 60, 100);
             // The preceding note-on may be on another channel. The form is still note-on, but
             // 0x90 differs from 0x91 and has to be written.
             w.WriteNoteOff(0, 60, 0);
         },
         {0x00, 0x91, 0x3C, 0x64, 0x00, 0x90, 0x3C, 0x00}},
        {"after a controller",
         [](MidiWriter& w) {
             w.WriteController(0, 7, 100);
             w.WriteNoteOff(0, 60, 0);
         },
         {0x00, 0xB0, 0x07, 0x64, 0x00, 0x80, 0x3C, 0x00}},
        {"first in the track", [](MidiWriter& w) { w.WriteNoteOff(0, 60, 0); }, {0x00, 0x80, 0x3C, 0x00}},
        {"with a velocity",
         [](MidiWriter& w) {
             w.WriteNoteOn(0, 60, 100);
             // A release velocity of 64 cannot be expressed as a note-on of velocity 0, so the
             // event keeps its 0x80 status.
             w.WriteNoteOff(0, 60, 64);
         },
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x80, 0x3C, 0x40}},
    });
}

// A decoded channel message through the Write call of its kind, as a reader's callbacks get it: a
// note-on of velocity 0 is a note-off, a pitch bend one value.
void WriteAsItsKind(MidiWriter& w, int status, int data0, int data1)
{
    // The low four bits of a status are the channel and the high four the kind: 0x93 is a note-on
    // on channel 3.
    int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        return w.WriteNoteOff(channel, data0, data1);
    case 0x90:
        // The velocity decides the call, so status 0x90 with velocity 0 falls under the same
        // note-off rule as status 0x80 with velocity 0.
        return data1 == 0 ? w.WriteNoteOff(channel, data0, 0) : w.WriteNoteOn(channel, data0, data1);
    case 0xA0:
        return w.WritePolyPressure(channel, data0, data1);
    case 0xB0:
        return w.WriteController(channel, data0, data1);
    case 0xC0:
        return w.WriteProgramChange(channel, data0);
    case 0xD0:
        return w.WriteChannelPressure(channel, data0);
    // Takes any kind not listed above. The messages of the test below run from 0x80 to 0xEF, so
    // only pitch bend, 0xE0, arrives here.
    default:
        // data0 holds the low seven bits and data1 the high ones: 0 and 64 give 8192, 127 and 0
        // give 127.
        return w.WritePitchBend(channel, data1 * 128 + data0);
    }
}

TEST(WriterEvents, ChannelMessageIsWrittenAsTheCallOfItsKind)
{
    struct Message {
        int status, data0, data1;
    };
    // Holds both note-off forms, with and without a velocity, notes on two channels, and each
    // other kind of channel message, so that pairs of them meet the note-off rule and running
    // status from both sides.
    const Message messages[] = {{0x93, 60, 100}, {0x83, 60, 0}, {0x83, 61, 64}, {0x93, 60, 0},
                                {0x92, 62, 1},   {0x82, 62, 0}, {0xA3, 61, 9},  {0xB3, 7, 100},
                                {0xC3, 5, 0},    {0xD3, 40, 0}, {0xE3, 0, 64},  {0xE3, 127, 0}};
    // Twelve messages in ordered pairs, under both settings, make 288 comparisons.
    for (bool runningStatus : {true, false}) {
        MidiWriter::UseRunningStatus = runningStatus;
        // How a message is written depends on the one before it, so a message tested alone would
        // miss most of the rules. Pairs of a message with itself are included and cover repeated
        // statuses.
        for (const Message& before : messages) {
            for (const Message& message : messages) {
                // The expected bytes come from the writer's own calls, so this test proves only
                // that the two ways agree. The bytes themselves are pinned by the tables above.
                Bytes expected = EventsBeforeEnd([&](MidiWriter& w) {
                    WriteAsItsKind(w, before.status, before.data0, before.data1);
                    WriteAsItsKind(w, message.status, message.data0, message.data1);
                });
                Bytes written = EventsBeforeEnd([&](MidiWriter& w) {
                    w.WriteChannelMessage(before.status, before.data0, before.data1);
                    w.WriteChannelMessage(message.status, message.data0, message.data1);
                });
                EXPECT_EQ(Hex(written), Hex(expected)) << std::hex << before.status << " then " << message.status;
            }
        }
    }
    // The loop ends with the switch off, so it has to be put back for the tests that follow.
    MidiWriter::UseRunningStatus = true;
}

TEST(WriterEvents, MetaEvents)
{
    const unsigned char text[] = {'a', 'b', 'c'};
    // Several fields are packed. The time signature stores 8 as the exponent 3, and the key of -3
    // is the signed byte 0xFD. The first SMPTE byte is the rate times 32 plus the hour in five
    // bits: 1 and 10 give 0x2A, while 3 and 33 give 0x61, because 33 masked to five bits is 1.
    // Two-byte numbers go high byte first.
    ExpectEvents({
        {"tempo", [](MidiWriter& w) { w.WriteTempo(500000); }, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {"time signature",
         [](MidiWriter& w) { w.WriteTimeSignature(6, 8, 24, 8); },
         {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}},
        {"key signature", [](MidiWriter& w) { w.WriteKeySignature(-3, 1); }, {0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01}},
        {"smpte offset",
         [](MidiWriter& w) { w.WriteSmpteOffset(1, 10, 0, 0, 0, 0); },
         {0x00, 0xFF, 0x54, 0x05, 0x2A, 0x00, 0x00, 0x00, 0x00}},
        {"smpte hours masked",
         [](MidiWriter& w) { w.WriteSmpteOffset(3, 33, 1, 2, 3, 4); },
         {0x00, 0xFF, 0x54, 0x05, 0x61, 0x01, 0x02, 0x03, 0x04}},
        {"sequence number", [](MidiWriter& w) { w.WriteSequenceNumber(0x1234); }, {0x00, 0xFF, 0x00, 0x02, 0x12, 0x34}},
        {"channel prefix", [](MidiWriter& w) { w.WriteChannelPrefix(9); }, {0x00, 0xFF, 0x20, 0x01, 0x09}},
        {"port prefix", [](MidiWriter& w) { w.WritePortPrefix(2); }, {0x00, 0xFF, 0x21, 0x01, 0x02}},
        {"text", [&](MidiWriter& w) { w.WriteText(3, 3, text); }, {0x00, 0xFF, 0x03, 0x03, 'a', 'b', 'c'}},
        {"empty meta", [](MidiWriter& w) { w.WriteMeta(0x7F, 0, nullptr); }, {0x00, 0xFF, 0x7F, 0x00}},
    });
}

TEST(WriterEvents, TimeSignatureDenominatorBecomesItsExponent)
{
    // Powers of two from 1 to 256 map to their exponent. Anything else, including 0, negative
    // values and powers above 256, falls back to 2, a quarter note: 12 is written as if it were 4.
    const std::vector<std::pair<int, int>> exponents = {
        {1, 0},   {2, 1},   {4, 2}, {8, 3}, {16, 4}, {32, 5},  {64, 6},
        {128, 7}, {256, 8}, {0, 2}, {3, 2}, {12, 2}, {512, 2}, {-4, 2},
    };
    for (const auto& entry : exponents) {
        const int denominator = entry.first;
        const int exponent = entry.second;
        Bytes events = EventsBeforeEnd([&](MidiWriter& w) { w.WriteTimeSignature(3, denominator, 24, 8); });
        EXPECT_EQ(Hex(events), Hex({0x00, 0xFF, 0x58, 0x04, 0x03, static_cast<unsigned char>(exponent), 0x18, 0x08}))
            << denominator;
    }
}

TEST(WriterEvents, SysexBodiesEndAtTheirFirstF7)
{
    // The length written counts the body after the F0 and its closing F7. Three bytes without
    // frame bytes therefore give length 4, and a lone F0 gives length 1 with just the F7.
    ExpectEvents({
        {"leading F0 skipped",
         [](MidiWriter& w) { w.WriteSysex(6, kSysexWithF0); },
         {0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7}},
        {"F7 added",
         [](MidiWriter& w) { w.WriteSysex(3, kSysexWithoutF7); },
         {0x00, 0xF0, 0x04, 0x41, 0x10, 0x42, 0xF7}},
        {"bytes after the first F7 dropped",
         [](MidiWriter& w) { w.WriteSysex(5, kSysexWithTail); },
         {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7}},
        {"only F0", [](MidiWriter& w) { w.WriteSysex(1, kOnlyF0); }, {0x00, 0xF0, 0x01, 0xF7}},
        {"length 0 runs to the F7",
         [](MidiWriter& w) { w.WriteSysex(0, kSysexWithF0); },
         {0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7}},
        {"raw sysex",
         [](MidiWriter& w) { w.WriteRawEvent(0xF0, 3, kSysexWithoutF7); },
         {0x00, 0xF0, 0x04, 0x41, 0x10, 0x42, 0xF7}},
        {"sysex status is not left out",
         [](MidiWriter& w) {
             // The two messages are identical, yet the second has its F0 again: running status
             // belongs to channel messages and does not apply to system exclusive ones.
             w.WriteSysex(3, kSysexWithoutF7);
             w.WriteSysex(3, kSysexWithoutF7);
         },
         {0x00, 0xF0, 0x04, 0x41, 0x10, 0x42, 0xF7, 0x00, 0xF0, 0x04, 0x41, 0x10, 0x42, 0xF7}},
    });
}

TEST(WriterEvents, ResetMessages)
{
    // The byte before the F7 of both GS messages is a checksum that brings the address and value
    // bytes to a multiple of 128. For the reset, 0x40 + 0x00 + 0x7F + 0x00 is 191, which needs 65,
    // or 0x41, to reach 256. The exit sends 0x7F as its value, so the sum is 318 and 66, or 0x42,
    // completes 384. Changing a value byte means changing the checksum too.
    ExpectEvents({
        {"GM", [](MidiWriter& w) { w.WriteGmReset(); }, {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"GS",
         [](MidiWriter& w) { w.WriteGsReset(); },
         {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
        {"GS exit",
         [](MidiWriter& w) { w.WriteGsExit(); },
         {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7}},
        {"XG",
         [](MidiWriter& w) { w.WriteXgReset(); },
         {0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
    });
}

TEST(WriterEvents, RawEvents)
{
    ExpectEvents({
        {"raw tempo",
         [](MidiWriter& w) {
             // A pending delta goes in front of a raw event just as it does for the typed calls,
             // here as 0x05.
             w.AddDelta(5);
             w.WriteRawEvent(0xFF, 5, kRawTempo);
         },
         {0x05, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {"raw system message without data", [](MidiWriter& w) { w.WriteRawEvent(0xF8, 0, nullptr); }, {0x00, 0xF8}},
    });
}

TEST(WriterEvents, RawEndOfTrackIsDroppedAndItsDeltaKept)
{
    // Uses TrackEvents because the end-of-track event itself is under test. One copy must remain,
    // with the 96 ticks (0x60) in front of it; losing them would shorten the track.
    Bytes events = TrackEvents([](MidiWriter& w) {
        w.AddDelta(96);
        w.WriteRawEvent(0xFF, 2, kRawEndOfTrack);
    });
    EXPECT_EQ(Hex(events), Hex({0x60, 0xFF, 0x2F, 0x00}));
}

TEST(WriterEvents, EndOfTrackIsWrittenOncePerTrack)
{
    // The second call must add nothing, since a track may hold a single end-of-track event as its
    // last.
    Bytes events = TrackEvents([](MidiWriter& w) {
        w.WriteEndOfTrack();
        w.WriteEndOfTrack();
    });
    EXPECT_EQ(Hex(events), Hex({0x00, 0xFF, 0x2F, 0x00}));
}

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A source file as another stream would hold it, positioned somewhere the copy must not disturb.
class SourceFile {
public:
    // The temporary file disappears when it is closed. The seek matters twice: it sets the
    // position that the tests later look for, and C requires a repositioning or flush between
    // writing to a stream and reading from it.
    explicit SourceFile(const Bytes& bytes) : m_file(std::tmpfile(), &std::fclose)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), m_file.get());
        std::fseek(m_file.get(), 3, SEEK_SET);
    }
    // Lends the handle without giving it up; it stays valid as long as this object lives.
    FILE* get() const { return m_file.get(); }
    long Position() const { return std::ftell(m_file.get()); }

private:
    File m_file;
};

TEST(WriterEvents, EventsFromAnotherFileRestoreItsPosition)
{
    // Offsets used below: F0 at 1, the first F7 at 4, 0x41 at 6, 'y' at 8. The file is ten bytes
    // long.
    const Bytes content = {'x', 0xF0, 0x43, 0x10, 0xF7, 0x55, 0x41, 0x42, 'y', 'z'};
    struct FileCase {
        const char* what;
        std::function<void(MidiWriter&, FILE*)> calls;
        Bytes expected;
    };
    // The two numbers passed are an offset and a length. The first row asks for nine bytes from
    // the F0 on but stops at the F7. A raw meta range starts with its type and length bytes, which
    // are copied as they stand. Four bytes asked for at offset 8 find only two, and the length
    // written is 2 to match. Without a file or any bytes at the offset, no event is written.
    const std::vector<FileCase> cases = {
        {"sysex with F0",
         [](MidiWriter& w, FILE* f) { w.WriteSysexFromFile(f, 1, 9); },
         {0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7}},
        {"sysex without F7",
         [](MidiWriter& w, FILE* f) { w.WriteSysexFromFile(f, 6, 2); },
         {0x00, 0xF0, 0x03, 0x41, 0x42, 0xF7}},
        {"long raw sysex",
         [](MidiWriter& w, FILE* f) { w.WriteLongEventFromFile(0xF0, f, 2, 3); },
         {0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7}},
        {"meta",
         [](MidiWriter& w, FILE* f) { w.WriteMetaFromFile(0x01, f, 8, 2); },
         {0x00, 0xFF, 0x01, 0x02, 'y', 'z'}},
        {"long raw meta",
         [](MidiWriter& w, FILE* f) { w.WriteLongEventFromFile(0xFF, f, 6, 4); },
         {0x00, 0xFF, 0x41, 0x42, 'y', 'z'}},
        {"meta running past the end of the file",
         [](MidiWriter& w, FILE* f) { w.WriteMetaFromFile(0x01, f, 8, 4); },
         {0x00, 0xFF, 0x01, 0x02, 'y', 'z'}},
        {"no file", [](MidiWriter& w, FILE*) { w.WriteSysexFromFile(nullptr, 0, 4); }, {}},
        {"offset beyond the file", [](MidiWriter& w, FILE* f) { w.WriteSysexFromFile(f, 50, 4); }, {}},
    };
    for (const FileCase& c : cases) {
        // A fresh file for each row keeps one row's reads from affecting the start position of the
        // next.
        SourceFile source(content);
        Bytes events = EventsBeforeEnd([&](MidiWriter& w) { c.calls(w, source.get()); });
        EXPECT_EQ(Hex(events), Hex(c.expected)) << c.what;
        // Also holds for the rows that write no event or run into the end of the file.
        EXPECT_EQ(source.Position(), 3) << c.what;
    }
}

TEST(WriterEvents, EventTooLongForALengthIsDroppedWithItsDeltaKept)
{
    File huge(std::tmpfile(), &std::fclose);
    // The file is one byte longer than the range requested from it, so the event is dropped for
    // its length and not for missing data.
    ASSERT_EQ(ftruncate(fileno(huge.get()), 0x10000001), 0);  // sparse: costs no disk
    TempDir dir;
    std::string path = dir.File("out.mid");
    bool failed = false;
    // Capturing starts before the writer exists and ends after it is gone, so reports made by its
    // destructor are caught as well.
    testing::internal::CaptureStderr();
    {
        MidiWriter writer(path.c_str(), &failed);
        writer.WriteHeader(0, 1, 96);
        writer.BeginTrack();
        writer.AddDelta(5);
        // A four-byte variable-length quantity ends at 0x0FFFFFFF, and this length is one more.
        writer.WriteMetaFromFile(0x01, huge.get(), 0, 0x10000000);
        // Takes over the 5 ticks that the dropped event left pending, which gives 0x05 0xF8.
        // Events after a dropped one thus keep their time.
        writer.WriteClock();
    }
    std::string reports = testing::internal::GetCapturedStderr();
    // Dropping an event sets the flag even though the rest of the file is complete.
    EXPECT_TRUE(failed);
    EXPECT_NE(reports.find("error: midi event too long to be written, dropped\n"), std::string::npos);
    Bytes file = SmfBuilder::ReadFileBytes(path);
    EXPECT_EQ(Hex(Bytes(file.begin() + kFirstTrackEvents, file.end())), Hex({0x05, 0xF8, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(WriterEvents, LongEventsCrossTheWindow)
{
    // Larger than the write window and not a multiple of the copy pieces.
    Bytes body(70000);
    // Values stay within 0 to 126, so no 0xF7 can end the system exclusive body early. A period of
    // 127 fits no power-of-two block, so such a block lost or written twice shifts the pattern and
    // shows up.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>(i % 127);
    Bytes sysex = Concat({{0xF0}, body, {0xF7}});
    // The four bytes in front put the F0 at offset 4 and the body at offset 5, the two offsets
    // used below.
    SourceFile source(Concat({{'h', 'e', 'a', 'd'}, sysex}));

    // Sends the same body down four paths: a meta event from memory, one from a file, and system
    // exclusive messages from a file and from memory.
    Bytes events = EventsBeforeEnd([&](MidiWriter& w) {
        w.WriteMeta(0x01, static_cast<unsigned>(body.size()), body.data());
        w.AddDelta(200);
        w.WriteMetaFromFile(0x02, source.get(), 5, static_cast<unsigned>(body.size()));
        w.WriteSysexFromFile(source.get(), 4, static_cast<unsigned>(sysex.size()));
        w.WriteSysex(static_cast<unsigned>(sysex.size()), sysex.data());
    });
    // 70000 is 4 * 16384 + 34 * 128 + 112 and becomes 0x84 0xA2 0x70.
    Bytes length = VarLen(static_cast<uint32_t>(body.size()));
    // One more than the body for the closing F7; the F0 is not counted.
    Bytes sysexLength = VarLen(static_cast<uint32_t>(body.size() + 1));
    Bytes expected = Concat({{0x00, 0xFF, 0x01},
                             length,
                             body,
                             VarLen(200),
                             {0xFF, 0x02},
                             length,
                             body,
                             {0x00, 0xF0},
                             sysexLength,
                             body,
                             {0xF7},
                             {0x00, 0xF0},
                             sysexLength,
                             body,
                             {0xF7}});
    EXPECT_EQ(events, expected);
    EXPECT_EQ(source.Position(), 3);
}

}  // namespace
