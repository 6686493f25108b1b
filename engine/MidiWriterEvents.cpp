// MidiWriter: the event operations: channel and system messages, meta events, system exclusive
// messages and resets, and events handed over raw or as a range of another file.
#include "engine/MidiWriter.h"

#include <algorithm>

#include "engine/MidiBytes.h"
#include "engine/ResetMessages.h"

using namespace MidiBytes;

namespace {
// Negative, so that WriteEventHeader leaves the type byte out; 0 would be written as a type.
constexpr int kNoMetaType = -1;

// The exponent of a quarter note: 1 << 2 is 4.
constexpr int kQuarterNoteExponent = 2;
constexpr int kLargestExponent = 8;

// Keeps the low 8 bits, so callers can pass a shifted value without masking it first.
unsigned char Byte(int value)
{
    return static_cast<unsigned char>(value);
}

// The denominator's base-2 exponent; a denominator that is no power of two up to 256 counts as a
// quarter note.
int DenominatorExponent(int denominator)
{
    // A denominator of 8 gives 3. Values such as 0, 3 or 512 match no power tried here and fall
    // through to 2.
    for (int exponent = 0; exponent <= kLargestExponent; ++exponent)
        if (denominator == 1 << exponent)
            return exponent;
    return kQuarterNoteExponent;
}
}  // namespace

void MidiWriter::WriteShortEventThroughWindow(int status, int dataCount, int data0, int data1)
{
    // The array must hold all 7 bytes of the longest short event even for a message without data,
    // since PutMessageAfter stores both data bytes whatever dataCount is.
    unsigned char bytes[kSmallEvent];
    WriteBytesThroughWindow(static_cast<unsigned>(PutShortEvent(bytes, status, dataCount, data0, data1) - bytes),
                            bytes);
}

void MidiWriter::WriteChannelMessageApart(uint32_t ticks, int status, int data0, int data1)
{
    // The delta goes first: a long pause may put filler meta events into the track, which change
    // runningStatus, and WriteChannelMessage must choose its status from the value they leave.
    AddDelta(ticks);
    WriteChannelMessage(status, data0, data1);
}

MidiWriter::Appender MidiWriter::BeginAppend()
{
    Appender appender;
    // Copied so that the first Put can shorten against the last status already in the track.
    appender.runningStatus = runningStatus;
    // An appender returned here has null out and end, so HasRoom() is false and the caller has to
    // use the ordinary calls.
    if (pendingDelta != 0)
        return appender;
    if (unsigned char* room = Room(kShortEventBytes)) {
        appender.out = room;
        // Capped at the distance to INT_MAX as well, so that Advance cannot overflow position.
        appender.end = room + std::min(bufferSize - windowLength, static_cast<unsigned>(INT_MAX - position));
    }
    return appender;
}

void MidiWriter::EndAppend(const Appender& appender)
{
    if (!appender.out)
        return;
    // The byte count is measured from the window's free start, which is where BeginAppend pointed
    // out; it holds only while windowLength has not changed since then.
    Advance(static_cast<unsigned>(appender.out - (buffer + windowLength)));
    runningStatus = appender.runningStatus;
    // pendingDelta needs no update: it was 0 when the appender opened, and each Put wrote its own
    // delta out.
    trackTime += appender.ticks;
}

void MidiWriter::WriteSongPosition(int value)
{
    // Low seven bits first: 1000 is written as 104, then 7 (7 * 128 + 104). Bits above the
    // fourteenth are dropped.
    WriteShortEvent(kSongPosition, 2, value & 0x7F, (value >> 7) & 0x7F);
}

void MidiWriter::WriteSongSelect(int song)
{
    WriteShortEvent(kSongSelect, 1, song, 0);
}

void MidiWriter::WriteTuneRequest()
{
    WriteShortEvent(kTuneRequest, 0, 0, 0);
}

void MidiWriter::WriteClock()
{
    // This status replaces runningStatus too, so a note after it carries its status byte in full.
    WriteShortEvent(kClock, 0, 0, 0);
}

void MidiWriter::WriteStart()
{
    WriteShortEvent(kStart, 0, 0, 0);
}

void MidiWriter::WriteContinue()
{
    WriteShortEvent(kContinue, 0, 0, 0);
}

void MidiWriter::WriteStop()
{
    WriteShortEvent(kStop, 0, 0, 0);
}

void MidiWriter::WriteActiveSensing()
{
    WriteShortEvent(kActiveSensing, 0, 0, 0);
}

void MidiWriter::WriteEventHeader(int status, int metaType, uint32_t length)
{
    // At most 10 bytes: four of delta, one status, one type and four of length.
    Emit(10, [=](unsigned char* out) {
        out = PutDelta(out);
        out = PutStatus(out, status);
        if (metaType >= 0)
            *out++ = Byte(metaType);
        return PutVarLen(out, length);
    });
}

void MidiWriter::WriteMeta(int type, unsigned length, const unsigned char* data)
{
    if (!data)
        length = 0;  // no bytes to back a length
    // Checked before the header goes out, so a dropped event leaves no partial bytes and its delta
    // stays pending for the next event.
    if (!FitsVarLen(length))
        return;
    WriteEventHeader(kMeta, type, length);
    WriteBytes(length, data);
}

void MidiWriter::WriteText(int type, unsigned length, const unsigned char* data)
{
    WriteMeta(type, length, data);
}

void MidiWriter::WriteMetaFromFile(int type, FILE* source, int offset, unsigned length)
{
    if (!source)
        return;
    // A damaged source may end inside the event: its length says what the file holds.
    length = HeldInFile(source, offset, length);
    if (!FitsVarLen(length))
        return;
    // When the source holds nothing at offset, the event is still written, with length 0.
    WriteEventHeader(kMeta, type, length);
    CopyFromFile(source, offset, length);
}

void MidiWriter::WriteEndOfTrack()
{
    if (endOfTrackWritten)
        return;
    // Besides stopping a second event, this keeps AddLongDelta from writing pause fillers behind
    // the end of the track; BeginTrack clears it.
    endOfTrackWritten = true;
    WriteMeta(kMetaEndOfTrack, 0, nullptr);
}

void MidiWriter::WriteSequenceNumber(int number)
{
    const unsigned char data[] = {Byte(number >> 8), Byte(number)};
    WriteMeta(kMetaSequenceNumber, sizeof data, data);
}

void MidiWriter::WriteChannelPrefix(int channel)
{
    const unsigned char data[] = {Byte(channel)};
    WriteMeta(kMetaChannelPrefix, sizeof data, data);
}

void MidiWriter::WritePortPrefix(int port)
{
    const unsigned char data[] = {Byte(port)};
    WriteMeta(kMetaPortPrefix, sizeof data, data);
}

void MidiWriter::WriteTempo(uint32_t microsecondsPerQuarter)
{
    // Three bytes, high byte first: 500000 is 07 A1 20. Bits above the 24th are lost.
    const unsigned char data[] = {Byte(microsecondsPerQuarter >> 16), Byte(microsecondsPerQuarter >> 8),
                                  Byte(microsecondsPerQuarter)};
    WriteMeta(kMetaTempo, sizeof data, data);
}

void MidiWriter::WriteSmpteOffset(int rate, int hours, int minutes, int seconds, int frames, int subframes)
{
    // The hours are masked to five bits so that they cannot spill into the rate above them: rate 1
    // and hour 10 give 0x2A.
    const unsigned char data[] = {Byte((rate << 5) + (hours & 0x1F)), Byte(minutes), Byte(seconds), Byte(frames),
                                  Byte(subframes)};
    WriteMeta(kMetaSmpteOffset, sizeof data, data);
}

void MidiWriter::WriteTimeSignature(int numerator, int denominator, int clocksPerClick, int thirtySecondsPerQuarter)
{
    // The denominator is stored as its exponent, so 6/8 starts with the bytes 6 and 3.
    const unsigned char data[] = {Byte(numerator), Byte(DenominatorExponent(denominator)), Byte(clocksPerClick),
                                  Byte(thirtySecondsPerQuarter)};
    WriteMeta(kMetaTimeSignature, sizeof data, data);
}

void MidiWriter::WriteKeySignature(int sf, int mi)
{
    // Negative values are stored as two's complement: -3 becomes 0xFD.
    const unsigned char data[] = {Byte(sf), Byte(mi)};
    WriteMeta(kMetaKeySignature, sizeof data, data);
}

void MidiWriter::WriteSysex(unsigned length, const unsigned char* data)
{
    const unsigned char* body = data;
    // Without a length the data is known to end with F7 (the reset bodies).
    bool bounded = length != 0 || !data;
    // The header below writes F0 itself. bounded is settled before length shrinks, so a lone F0 of
    // length 1 is not taken for data without a length.
    if (body && body[0] == kSysex) {
        ++body;
        if (length != 0)
            --length;
    }
    // The body runs to its first F7; everything after it is dropped.
    unsigned count = 0;
    bool terminated = false;
    if (!bounded) {
        while (body[count++] != kSysexEnd) {
        }
        terminated = true;
    } else if (body) {
        while (count < length && !terminated)
            terminated = body[count++] == kSysexEnd;
    }
    // The F7 is part of the length: 43 12 F7 declares 3, and so does 43 12, which gets its F7
    // below. Null data declares 1, the F7 alone. The sum is 64 bits wide so that adding one cannot
    // wrap.
    uint64_t declared = static_cast<uint64_t>(count) + (terminated ? 0 : 1);
    if (!FitsVarLen(declared))
        return;
    WriteEventHeader(kSysex, kNoMetaType, static_cast<uint32_t>(declared));
    WriteBytes(count, body);
    if (!terminated)
        WriteByte(kSysexEnd);
}

void MidiWriter::WriteSysexFromFile(FILE* source, int offset, unsigned length)
{
    if (!source)
        return;
    long resume = std::ftell(source);
    // Reads one byte ahead to find a leading F0. If even that fails, no event is written and the
    // delta stays pending.
    int first = std::fseek(source, offset, SEEK_SET) == 0 ? std::fgetc(source) : EOF;
    if (first != EOF) {
        if (first == kSysex && length != 0) {
            ++offset;
            --length;
        }
        // The body runs to its first F7; a file that ends early cuts it where it ends.
        unsigned count = 0;
        bool terminated = false;
        // Seeks again because the look-ahead moved the position, and offset may have stepped past
        // the F0.
        if (std::fseek(source, offset, SEEK_SET) == 0) {
            while (count < length && !terminated) {
                int byte = std::fgetc(source);
                if (byte == EOF)
                    break;
                ++count;
                terminated = byte == kSysexEnd;
            }
        }
        uint64_t declared = static_cast<uint64_t>(count) + (terminated ? 0 : 1);
        if (FitsVarLen(declared)) {
            WriteEventHeader(kSysex, kNoMetaType, static_cast<uint32_t>(declared));
            // Copies just the bytes counted above, so the declared length matches; CopyFromFile
            // seeks to offset itself.
            CopyFromFile(source, offset, count);
            if (!terminated)
                WriteByte(kSysexEnd);
        }
    }
    // Still needed after CopyFromFile, which only restores the position where the scan stopped.
    if (resume >= 0)
        std::fseek(source, resume, SEEK_SET);
}

void MidiWriter::WriteGmReset()
{
    WriteSysex(0, ResetMessages::kGmSystemOn);
}

void MidiWriter::WriteGsReset()
{
    WriteSysex(0, ResetMessages::kGsReset);
}

void MidiWriter::WriteGsExit()
{
    WriteSysex(0, ResetMessages::kGsExit);
}

void MidiWriter::WriteXgReset()
{
    WriteSysex(0, ResetMessages::kXgSystemOn);
}

void MidiWriter::WriteRawEvent(int status, unsigned length, const unsigned char* data)
{
    if (status == kSysex) {
        WriteSysex(length, data);
        return;
    }
    // EndTrack writes the track's one end-of-track event; the delta stays pending for it.
    bool endOfTrack = status == kMeta && length == 2 && data && data[0] == kMetaEndOfTrack && data[1] == 0;
    if (endOfTrack)
        return;
    // Passed on so that a repeated note status is kept when the first data byte is 0x80 or more.
    int firstData = length > 0 && data ? data[0] : 0;
    Emit(5, [=](unsigned char* out) { return PutStatus(PutDelta(out), status, firstData); });
    WriteBytes(length, data);
}

void MidiWriter::WriteLongEventFromFile(int status, FILE* source, int offset, unsigned length)
{
    if (status == kSysex) {
        WriteSysexFromFile(source, offset, length);
        return;
    }
    if (!source)
        return;
    Emit(5, [=](unsigned char* out) { return PutStatus(PutDelta(out), status); });
    // Clipped to what the source holds, since CopyFromFile counts a shortfall as lost bytes.
    CopyFromFile(source, offset, HeldInFile(source, offset, length));
}
