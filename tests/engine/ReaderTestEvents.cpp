// Reader tests: decoding of each event family, the flags, running status, resets and the
// pitch-bend-range recognition, checked through the callbacks a recording reader sees.
#include <gtest/gtest.h>

#include "tests/engine/ReaderTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// One track and the lines reading it must log. The whole list is compared, so an extra warning or
// callback fails a case just as a missing one does. The appended end of track appears in the
// expected lists only under RawSystem, as "Raw 0xFF 2 2F 00".
struct EventCase {
    const char* name;
    Bytes events;  // deltas included; an end of track follows
    unsigned flags;
    Lines expected;  // event callbacks and messages
};

// Runs the cases as one table. EXPECT_EQ lets the loop go on after a mismatch, and the trace puts
// the case's name into the failure text, so one run shows all the broken rows.
void CheckCases(const std::vector<EventCase>& cases)
{
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrackEvents(c.events, c.flags), c.expected);
    }
}

// The low four bits of the status are the channel, counted from 0: 0x91 3C 64 gives channel 1,
// note 60, velocity 100. Data bytes with bit 7 set are passed on unmasked, so a callback can get
// values above 127, and a bend above 14 bits: 0x80 0x80 gives 128 x 128 + 128 = 16512.
TEST(ReaderEvents, ChannelMessages)
{
    // A warning comes in front of the event it concerns and does not suppress it. Note, velocity,
    // control value and program are checked; pressure and bend data are not, and the last row
    // fixes that silence.
    CheckCases({
        {"note on", {0x00, 0x91, 0x3C, 0x64}, 0, {"NoteOn 1 60 100"}},
        {"note on velocity 0 is a note off", {0x00, 0x90, 0x3C, 0x00}, 0, {"NoteOff 0 60 0"}},
        {"note off keeps its velocity", {0x00, 0x80, 0x3C, 0x40}, 0, {"NoteOff 0 60 64"}},
        {"poly pressure", {0x00, 0xA2, 0x3C, 0x10}, 0, {"PolyPressure 2 60 16"}},
        {"program change", {0x00, 0xC5, 0x13}, 0, {"ProgramChange 5 19"}},
        {"channel pressure", {0x00, 0xDF, 0x7F}, 0, {"ChannelPressure 15 127"}},
        {"pitch bend is second byte x 128 + first", {0x00, 0xE0, 0x01, 0x40}, 0, {"PitchBend 0 8193"}},
        {"bad note and velocity warn, bytes pass unmasked",
         {0x00, 0x90, 0x80, 0xFF},
         0,
         {"warning: invalid note value used", "warning: invalid note velocity used", "NoteOn 0 128 255"}},
        {"bad control value", {0x00, 0xB0, 0x07, 0x80}, 0, {"warning: invalid control value used", "Volume 0 128"}},
        {"bad program", {0x00, 0xC0, 0x80}, 0, {"warning: invalid program used", "ProgramChange 0 128"}},
        {"no warning for pressure or bend data",
         {0x00, 0xA0, 0x80, 0x80, 0x00, 0xE0, 0x80, 0x80},
         0,
         {"PolyPressure 0 128 128", "PitchBend 0 16512"}},
    });
}

// A Raw line holds the full status byte with its channel, the number of data bytes, and those
// bytes in hex. Checks still run first, so the velocity 0x80 warns before its raw event.
TEST(ReaderEvents, RawOptionsDeliverTheBytesAfterTheWarnings)
{
    // When the raw and the generic flag of controllers are both set, raw wins. In the last row the
    // note stays decoded because RawNotes is missing, while the end of track turns raw because
    // meta events belong to RawSystem.
    CheckCases({
        {"raw notes",
         {0x00, 0x93, 0x3C, 0x80, 0x00, 0x83, 0x3C, 0x00},
         RawNotes,
         {"warning: invalid note velocity used", "Raw 0x93 2 3C 80", "Raw 0x83 2 3C 00"}},
        {"raw poly pressure", {0x00, 0xA1, 0x3C, 0x10}, RawPolyPressure, {"Raw 0xA1 2 3C 10"}},
        {"raw controllers win over generic",
         {0x00, 0xB3, 0x07, 0x64},
         RawControllers | GenericControllers,
         {"Raw 0xB3 2 07 64"}},
        {"raw program", {0x00, 0xC1, 0x05}, RawProgramChange, {"Raw 0xC1 1 05"}},
        {"raw channel pressure", {0x00, 0xD1, 0x05}, RawChannelPressure, {"Raw 0xD1 1 05"}},
        {"raw pitch bend", {0x00, 0xE1, 0x00, 0x40}, RawPitchBend, {"Raw 0xE1 2 00 40"}},
        {"a raw flag affects its family only",
         {0x00, 0x90, 0x3C, 0x64},
         RawPitchBend | RawSystem,
         {"NoteOn 0 60 100", "Raw 0xFF 2 2F 00"}},
    });
}

TEST(ReaderEvents, ControllerTable)
{
    // Controller number and the callback it must reach. "Controller" stands for numbers without a
    // callback of their own: 3, and 0x80, which lies beyond the 7-bit range.
    const std::vector<std::pair<int, const char*>> table = {
        {0, "BankSelect"}, {1, "Modulation"}, {2, "Breath"},     {4, "FootController"}, {5, "PortamentoTime"},
        {6, "DataEntry"},  {7, "Volume"},     {10, "Pan"},       {11, "Expression"},    {32, "BankSelectLsb"},
        {64, "Sustain"},   {91, "Reverb"},    {93, "Chorus"},    {96, "DataIncrement"}, {97, "DataDecrement"},
        {100, "RpnLsb"},   {101, "RpnMsb"},   {3, "Controller"}, {0x80, "Controller"},
    };
    for (const auto& [number, name] : table) {
        SCOPED_TRACE(number);
        Bytes events = {0x00, 0xB3, static_cast<unsigned char>(number), 0x05};
        // A named callback already tells the number, so it logs channel and value alone: 7 gives
        // "Volume 3 5". The general one logs the number too: 3 gives "Controller 3 3 5".
        std::string args = std::string(name) == "Controller" ? " 3 " + std::to_string(number) + " 5" : " 3 5";
        Lines expected = {std::string(name) + args};
        // This compares the full log, so number 0x80 must come through without a warning, unlike a
        // control value of 0x80.
        EXPECT_EQ(TrackEvents(events), expected);
        // With GenericControllers the named numbers go to the general callback as well, so the
        // expected text has one form for the whole table.
        EXPECT_EQ(TrackEvents(events, GenericControllers).back(), "Controller 3 " + std::to_string(number) + " 5");
    }
}

// Controllers 101 and 100 set to 0 select the pitch bend range and controller 6 carries it. The
// reader folds the three messages into one event: values 00, 00, 0C give a range of 12.
TEST(ReaderEvents, PitchBendRangeAndItsNearMisses)
{
    // Each failing row breaks one condition: a status byte for every message, both selector values
    // 0, the same channel throughout, zero deltas inside, and no GenericControllers. A near miss
    // must lose nothing, so its three controllers are delivered one by one.
    CheckCases({
        {"explicit statuses: one event",
         {0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x0C},
         0,
         {"PitchBendRange 0 12"}},
        {"running status inside",
         {0x00, 0xB0, 0x65, 0x00, 0x00, 0x64, 0x00, 0x00, 0x06, 0x0C},
         0,
         {"RpnMsb 0 0", "RpnLsb 0 0", "DataEntry 0 12"}},
        {"RPN 3D/00",
         {0x00, 0xB0, 0x65, 0x3D, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x0C},
         0,
         {"RpnMsb 0 61", "RpnLsb 0 0", "DataEntry 0 12"}},
        {"RPN 0/1",
         {0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x01, 0x00, 0xB0, 0x06, 0x0C},
         0,
         {"RpnMsb 0 0", "RpnLsb 0 1", "DataEntry 0 12"}},
        {"another channel's status",
         {0x00, 0xB2, 0x65, 0x00, 0x00, 0xB2, 0x64, 0x00, 0x00, 0xB3, 0x06, 0x0C},
         0,
         {"RpnMsb 2 0", "RpnLsb 2 0", "DataEntry 3 12"}},
        {"a delay inside",
         {0x00, 0xB0, 0x65, 0x00, 0x01, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x0C},
         0,
         {"RpnMsb 0 0", "RpnLsb 0 0", "DataEntry 0 12"}},
        {"generic controllers: no recognition",
         {0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x0C},
         GenericControllers,
         {"Controller 0 101 0", "Controller 0 100 0", "Controller 0 6 12"}},
    });
}

TEST(ReaderEvents, PitchBendRangeHidesItsInnerDeltas)
{
    // A delta of 5, the three-message sequence with zero deltas inside, then a note 7 ticks later.
    Bytes events = {0x05, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x0C, 0x07, 0x90, 0x3C, 0x40};
    // The list names the callbacks to leave out of the log. Delta is not among them, since the
    // deltas are what is tested here.
    ReadResult read = ReadSmf(OneTrack(events), 0, {"Header", "TrackStart", "Progress", "TrackEnd", "FileEnd"});
    // The two inner deltas vanish with the messages they belonged to. As recognition requires them
    // to be 0, a receiver that adds up deltas still places the note at tick 12.
    EXPECT_EQ(read.log,
              (Lines{"Delta 5", "PitchBendRange 0 12", "Delta 7", "NoteOn 0 60 64", "Delta 0", "EndOfTrack"}));
}

// Behind the first controller the sequence needs eight more bytes: 00 B0 64 00 00 B0 06 0C. This
// file has the first seven, so looking ahead must notice the end instead of matching what is
// there.
TEST(ReaderEvents, PitchBendRangeNeedsAllEightBytesInTheFile)
{
    // The tail is cut by the end of the file: no recognition, and the track fails at the cut.
    Bytes file = SmfBuilder()
                     .Header(0, 1, 96)
                     .Track({0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06}, 11)
                     .Build();
    ReadResult read = ReadSmf(file, 0, FramingLines());
    EXPECT_FALSE(read.ok);
    // The failed look-ahead consumes nothing and reports nothing: the two complete controllers are
    // still decoded, and the error comes when the third one lacks its value.
    EXPECT_EQ(read.log, (Lines{"RpnMsb 0 0", "RpnLsb 0 0", "error: unexpected end of file"}));
}

// The last channel status stays in force until another channel status replaces it. Meta, sysex and
// system messages in between leave it alone.
TEST(ReaderEvents, RunningStatusLastsAcrossMetaSysexAndSystemMessages)
{
    // In the sysex row, C1 05 sets the status, and after the sysex and the clock the lone 06 is
    // read as program 6 on channel 1. Velocity 0 still means note off under running status. With
    // no status set yet, a data byte cannot be given a length, so it is an error that names the
    // byte.
    CheckCases({
        {"plain", {0x00, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0x40}, 0, {"NoteOn 0 60 64", "NoteOn 0 62 64"}},
        {"across meta",
         {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x00, 0x3E, 0x00},
         0,
         {"NoteOn 0 60 64", "Text 1 1 text 41", "NoteOff 0 62 0"}},
        {"across sysex and clock",
         {0x00, 0xC1, 0x05, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xF8, 0x00, 0x06},
         0,
         {"ProgramChange 1 5", "Sysex 2 01 F7", "Clock", "ProgramChange 1 6"}},
        {"a data byte with no status", {0x00, 0x3C, 0x40}, 0, {"error: illegal midi command 3C"}},
    });
}

// Song position puts the low seven bits first: 01 02 gives 2 x 128 + 1 = 257. Song select 0x85
// passes as 133 without a warning. The messages from F6 on have no data, so the byte after them is
// already the next delta.
TEST(ReaderEvents, SystemMessages)
{
    CheckCases({
        {"common and real time",
         {0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x85, 0x00, 0xF6, 0x00, 0xF8, 0x00, 0xFA, 0x00, 0xFB, 0x00, 0xFC, 0x00,
          0xFE},
         0,
         {"SongPosition 257", "SongSelect 133", "TuneRequest", "Clock", "Start", "Continue", "Stop", "ActiveSensing"}},
        {"raw system",
         {0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x05, 0x00, 0xFE},
         RawSystem,
         {"Raw 0xF2 2 01 02", "Raw 0xF3 1 05", "Raw 0xFE 0", "Raw 0xFF 2 2F 00"}},
    });
    // Status bytes without a defined length. The reader cannot tell where the next event starts,
    // so they end the reading instead of being skipped.
    const std::vector<std::pair<unsigned char, const char*>> undefined = {
        {0xF1, "F1"}, {0xF4, "F4"}, {0xF5, "F5"}, {0xF9, "F9"}, {0xFD, "FD"}};
    for (const auto& [status, hex] : undefined) {
        SCOPED_TRACE(hex);
        // The error is the single line expected, so neither a callback nor the appended end of
        // track may follow it.
        EXPECT_EQ(TrackEvents({0x00, status, 0x00}), Lines{std::string("error: unexpected command byte ") + hex});
    }
}

// The count and the bytes of a Sysex line leave out the status but include the closing F7. A
// recognised reset replaces the Sysex callback; a body that differs in one checked byte or in
// length arrives as a plain Sysex.
TEST(ReaderEvents, SystemExclusiveAndResets)
{
    // In the GS rows, address, data and checksum add up to 0 in the low seven bits: 40 + 00 + 7F +
    // 00 + 41 = 100 hex. With 40 as the checksum the message is not taken as a reset. Devices 0x11
    // and 0x1F pass and 0x20 does not. Raw delivery of a reset needs GenericSysex together with
    // RawSystem, because RawSystem alone leaves recognition on.
    CheckCases({
        {"GM system on", {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0, {"GmReset"}},
        {"GM index 1 must match exactly",
         {0x00, 0xF0, 0x05, 0x7E, 0x10, 0x09, 0x01, 0xF7},
         0,
         {"Sysex 5 7E 10 09 01 F7"}},
        {"GS reset, device 0x11",
         {0x00, 0xF0, 0x0A, 0x41, 0x11, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
         0,
         {"GsReset"}},
        {"GS reset with another checksum",
         {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x40, 0xF7},
         0,
         {"Sysex 10 41 10 42 12 40 00 7F 00 40 F7"}},
        {"GS device 0x20 is no device number",
         {0x00, 0xF0, 0x0A, 0x41, 0x20, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
         0,
         {"Sysex 10 41 20 42 12 40 00 7F 00 41 F7"}},
        {"GS exit", {0x00, 0xF0, 0x0A, 0x41, 0x1F, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7}, 0, {"GsExit"}},
        {"XG system on", {0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, 0, {"XgReset"}},
        {"XG body one byte longer",
         {0x00, 0xF0, 0x09, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x00, 0xF7},
         0,
         {"Sysex 9 43 10 4C 00 00 7E 00 00 F7"}},
        {"generic sysex: no recognition",
         {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
         GenericSysex,
         {"Sysex 5 7E 7F 09 01 F7"}},
        {"generic and raw",
         {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
         GenericSysex | RawSystem,
         {"Raw 0xF0 5 7E 7F 09 01 F7", "Raw 0xFF 2 2F 00"}},
        {"raw system alone keeps the resets",
         {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
         RawSystem,
         {"GmReset", "Raw 0xFF 2 2F 00"}},
        {"F7 as status reads like F0", {0x00, 0xF7, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0, {"GmReset"}},
        {"no end", {0x00, 0xF0, 0x03, 0x01, 0x02, 0x03}, 0, {"error: end of sysex not found"}},
    });
}

// A length prefix is believed only if the last byte it covers is F7. Otherwise the body is taken
// from right behind the status up to the first F7, which also reads files that left the length
// out.
TEST(ReaderEvents, SysexLengthPrefixes)
{
    // 200 needs two length bytes: 0x81 0x48 is 1 x 128 + 72. The last byte must be F7 or the
    // prefix would be rejected.
    Bytes body200(200, 0x11);
    body200.back() = 0xF7;
    // In the row with 03 01 F7 05, length 3 would cover 01 F7 05, which does not end in F7, so the
    // body becomes 03 01 F7. Then 05 is read as a delta, and the 00 that opens the end of track
    // stands where a status should be, hence the second line. Prefixes padded with 0x80 bytes are
    // valid: 80 80 02 is 2.
    CheckCases({
        {"one-byte prefix", {0x00, 0xF0, 0x03, 0x01, 0x02, 0xF7}, 0, {"Sysex 3 01 02 F7"}},
        {"two-byte prefix",
         Concat({{0x00, 0xF0, 0x81, 0x48}, body200}),
         0,
         {"Sysex 200" +
          [&] {
              std::string hex;
              // One short of 200, because the F7 at the end is added separately.
              for (size_t i = 0; i < 199; ++i)
                  hex += " 11";
              return hex + " F7";
          }()}},
        {"three-byte prefix of a short body", {0x00, 0xF0, 0x80, 0x80, 0x02, 0x01, 0xF7}, 0, {"Sysex 2 01 F7"}},
        {"four-byte prefix", {0x00, 0xF0, 0x80, 0x80, 0x80, 0x02, 0x01, 0xF7}, 0, {"Sysex 2 01 F7"}},
        {"no prefix: the fallback takes the body after the status",
         {0x00, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
         0,
         {"GmReset"}},
        {"a prefix whose last byte is no F7 falls back (05 is then a delta)",
         {0x00, 0xF0, 0x03, 0x01, 0xF7, 0x05},
         0,
         {"Sysex 3 03 01 F7", "error: illegal midi command 00"}},
        {"five high bytes: the fallback", {0x00, 0xF0, 0x81, 0x82, 0x83, 0x84, 0xF7}, 0, {"Sysex 5 81 82 83 84 F7"}},
    });
}

// A known type whose length or values do not fit is handed on as a plain Meta with its bytes, and
// reading continues. Extra bytes may be tolerated: a four-byte tempo uses its first three.
TEST(ReaderEvents, MetaTable)
{
    // Tempo 07 A1 20 is 7 x 65536 + 161 x 256 + 32 = 500000. SMPTE byte 0x61 splits into 3 (top
    // bits) and hour 1 (low five). The time signature's second byte is a power of two: 3 gives 8,
    // and 30 is the last that fits a signed 32-bit int. Key byte F9 is signed, so -7. The raw
    // count of 7 is type, length byte and five letters.
    CheckCases({
        {"sequence number", {0x00, 0xFF, 0x00, 0x02, 0x01, 0x02}, 0, {"SequenceNumber 258"}},
        {"sequence number of another length", {0x00, 0xFF, 0x00, 0x01, 0x01}, 0, {"Meta 0x00 1 01"}},
        {"text names",
         {0x00, 0xFF, 0x02, 0x01, 0x41, 0x00, 0xFF, 0x07, 0x00, 0x00, 0xFF, 0x0F, 0x01, 0x42},
         0,
         {"Text 2 1 copyright 41", "Text 7 0 cuepoint", "Text 15 1 (null) 42"}},
        {"empty text", {0x00, 0xFF, 0x01, 0x00}, 0, {"Text 1 0 text"}},
        {"channel and port prefix",
         {0x00, 0xFF, 0x20, 0x01, 0x09, 0x00, 0xFF, 0x21, 0x01, 0x81},
         0,
         {"ChannelPrefix 9", "PortPrefix 129"}},
        {"tempo", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0, {"Tempo 500000"}},
        {"tempo with a fourth byte", {0x00, 0xFF, 0x51, 0x04, 0x0F, 0x42, 0x40, 0x99}, 0, {"Tempo 1000000"}},
        {"tempo of two bytes reads nothing past its data",
         {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1},
         0,
         {"Meta 0x51 2 07 A1"}},
        {"smpte offset", {0x00, 0xFF, 0x54, 0x05, 0x61, 0x00, 0x00, 0x00, 0x00}, 0, {"SmpteOffset 3 1 0 0 0 0"}},
        {"time signature", {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}, 0, {"TimeSignature 6 8 24 8"}},
        {"time signature exponent 30",
         {0x00, 0xFF, 0x58, 0x04, 0x01, 0x1E, 0x18, 0x08},
         0,
         {"TimeSignature 1 1073741824 24 8"}},
        {"time signature exponent 31 has no denominator",
         {0x00, 0xFF, 0x58, 0x04, 0x01, 0x1F, 0x18, 0x08},
         0,
         {"Meta 0x58 4 01 1F 18 08"}},
        {"key signature", {0x00, 0xFF, 0x59, 0x02, 0xF9, 0x01}, 0, {"KeySignature -7 1"}},
        {"key signature out of range",
         {0x00, 0xFF, 0x59, 0x02, 0x08, 0x00, 0x00, 0xFF, 0x59, 0x02, 0x00, 0x02},
         0,
         {"Meta 0x59 2 08 00", "Meta 0x59 2 00 02"}},
        {"unknown type", {0x00, 0xFF, 0x7F, 0x02, 0x01, 0x02}, 0, {"Meta 0x7F 2 01 02"}},
        {"generic meta",
         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x01, 0x01, 0x41},
         GenericMeta,
         {"Meta 0x51 3 07 A1 20", "Meta 0x01 1 41"}},
        {"raw system: the whole meta event",
         {0x00, 0xFF, 0x03, 0x05, 'A', 'B', 'C', 'D', 'E'},
         RawSystem,
         {"Raw 0xFF 7 03 05 41 42 43 44 45", "Raw 0xFF 2 2F 00"}},
    });
}

// The tempo field changes only when a tempo event is decoded. Under GenericMeta the event passes
// as plain bytes, so the field must keep its default.
TEST(ReaderEvents, TempoFieldFollowsTheTempoEvents)
{
    // Declared before the readers, so it is destroyed after them.
    TempDir dir;
    std::string path = dir.File("t.mid");
    SmfBuilder::WriteFileBytes(path, OneTrack({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}));
    RecordingReader full(path.c_str());
    ASSERT_TRUE(full.ReadFile());
    EXPECT_EQ(full.Tempo(), 1000000u);
    RecordingReader generic(path.c_str(), nullptr, GenericMeta);
    ASSERT_TRUE(generic.ReadFile());
    EXPECT_EQ(generic.Tempo(), MidiReader::kDefaultTempo);
}

// The chunk's length of 6 ends the track, not the end-of-track event. The two bytes behind that
// event are counted in a warning and then read as a normal event, here a clock.
TEST(ReaderEvents, EndOfTrackWithGarbageBehindIt)
{
    Bytes file = SmfBuilder().Header(0, 1, 96).Track({0x00, 0xFF, 0x2F, 0x00, 0x00, 0xF8}).Build();
    ReadResult read = ReadSmf(file, 0, {"Header", "Delta", "Progress", "FileEnd"});
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.log, (Lines{"TrackStart 1 6 -1", "warning: 2 bytes garbage at end of track 1", "EndOfTrack", "Clock",
                               "TrackEnd 1"}));
    // Raw system delivers the end of track whole, with no warning.
    read = ReadSmf(file, RawSystem, {"Header", "Delta", "Progress", "FileEnd"});
    // The count of leftover bytes belongs to decoding the end of track, so raw delivery has none.
    // The clock behind it is raw as well.
    EXPECT_EQ(read.log, (Lines{"TrackStart 1 6 -1", "Raw 0xFF 2 2F 00", "Raw 0xF8 0", "TrackEnd 1"}));
    // Generic meta still decodes the end of track.
    read = ReadSmf(file, GenericMeta, {"Header", "Delta", "Progress", "FileEnd"});
    // GenericMeta makes an exception for the end of track: it arrives as EndOfTrack with its
    // warning, not as a Meta line.
    EXPECT_EQ(read.log, (Lines{"TrackStart 1 6 -1", "warning: 2 bytes garbage at end of track 1", "EndOfTrack", "Clock",
                               "TrackEnd 1"}));
}

}  // namespace
