// MidiWriter: writes a Standard MIDI File from a sequence of calls: one header, then tracks of timed
// events. Track lengths and the track count are patched in place; destroying the writer finishes the file.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/MidiBytes.h"
#include "engine/MidiStream.h"

class MidiWriter : public MidiStream {
public:
    static constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;  // largest four-byte variable-length quantity
    static constexpr uint32_t kHugePause = 0x1000000;   // deltas from here on are reported

    // Leaves out note status bytes equal to the previous status; on unless a user turns it off.
    static inline bool UseRunningStatus = true;

    // Creates or truncates path ("wb"); whether that worked shows only in File(). When writeFailed is
    // given, the destructor sets *writeFailed to true (never to false) if the file could not be
    // created or some bytes did not reach it, the final flush and close included.
    explicit MidiWriter(const char* path, bool* writeFailed = nullptr);
    // Writes into file, which stays open and the caller's; path names it in reports.
    MidiWriter(const char* path, FILE* file, bool* writeFailed);
    // Finishes the file: patches the track count, ends an open track, closes the file.
    ~MidiWriter() override;

    // Resets the writer state and opens the stream for writing whatever mode says.
    bool Open(const char* path, FILE* file, int mode) override;

    // Meta events a subclass may reshape (the rest of the event operations are plain calls).
    virtual void WriteChannelPrefix(int channel);
    virtual void WritePortPrefix(int port);
    virtual void WriteSequenceNumber(int number);
    virtual void WriteSmpteOffset(int rate, int hours, int minutes, int seconds, int frames, int subframes);
    virtual void WriteKeySignature(int sf, int mi);
    // Called by AddDelta for a delta of kHugePause or more; warns by default.
    virtual void OnHugePause(uint32_t ticks);

    // Framing.
    void WriteHeader(int format, int ntracks, int division);
    void BeginTrack();  // ends an open track first
    void EndTrack();    // writes the end-of-track event once; nothing when no track is open

    // Time: ticks are summed and written in front of the next event.
    void AddDelta(uint32_t ticks)
    {
        // trackTime is added apart from pendingDelta: updated together, the two adjacent fields get
        // combined into one wide store that the next event's read of pendingDelta then stalls on.
        trackTime += ticks;
        if (ticks >= kHugePause || pendingDelta > kMaxVarLen - ticks) {
            AddLongDelta(ticks);
            return;
        }
        pendingDelta += ticks;
    }
    void FlushDelta()
    {
        Emit(4, [this](unsigned char* out) { return PutDelta(out); });
    }

    // Byte-level operations, at position. Each advances position.
    void WriteVarLen(uint32_t value)
    {
        Emit(4, [value](unsigned char* out) { return PutVarLen(out, value); });
    }
    void WriteStatus(int status)
    {
        Emit(1, [this, status](unsigned char* out) { return PutStatus(out, status); });
    }
    void WriteByte(int value) { WriteBigEndian(static_cast<uint32_t>(value), 1); }
    void Write16(uint32_t value) { WriteBigEndian(value, 2); }
    void Write24(uint32_t value) { WriteBigEndian(value, 3); }
    void Write32(uint32_t value) { WriteBigEndian(value, 4); }
    void WriteBytes(unsigned length, const unsigned char* data)
    {
        if (unsigned char* room = Room(length)) {
            if (length != 0 && data) {
                std::memcpy(room, data, length);
                Advance(length);
            }
            return;
        }
        WriteBytesThroughWindow(length, data);
    }
    // Copies length bytes of another stream's file from offset, in pieces of 64 KB, and puts the
    // file's position back where it was.
    void CopyFromFile(FILE* source, int offset, unsigned length);
    // A finished track chunk (tag, length and events) of length bytes of source at offset, appended
    // as the next of this file's tracks; an open track is ended first.
    void CopyTrackFromFile(FILE* source, int offset, unsigned length);
    void Seek(int offset) { position = offset; }

    // Channel messages. Channels are added to the status unmasked; data bytes are written as their
    // low 8 bits. Inline: a copy makes one of these calls for most events it reads.
    void WriteNoteOn(int channel, int note, int velocity)
    {
        WriteShortEvent(MidiBytes::kNoteOn + channel, 2, note, velocity);
    }
    // A note-off of velocity 0 after a note-on becomes a note-on of velocity 0, which running status
    // then shortens.
    void WriteNoteOff(int channel, int note, int velocity)
    {
        WriteShortEvent(StatusToWrite(MidiBytes::kNoteOff, velocity, runningStatus) + channel, 2, note, velocity);
    }
    void WritePolyPressure(int channel, int note, int value)
    {
        WriteShortEvent(MidiBytes::kPolyPressure + channel, 2, note, value);
    }
    void WriteController(int channel, int controller, int value)
    {
        WriteShortEvent(MidiBytes::kController + channel, 2, controller, value);
    }
    void WriteProgramChange(int channel, int program)
    {
        WriteShortEvent(MidiBytes::kProgramChange + channel, 1, program, 0);
    }
    void WriteChannelPressure(int channel, int value)
    {
        WriteShortEvent(MidiBytes::kChannelPressure + channel, 1, value, 0);
    }
    void WritePitchBend(int channel, int value)  // 0 to 16383, 8192 is the centre
    {
        WriteShortEvent(MidiBytes::kPitchBend + channel, 2, value & 0x7F, (value >> 7) & 0x7F);
    }
    // A channel message as the reader decodes it (data bytes below 0x80; a note-on of velocity 0 is a
    // note-off), written as the Write call of its kind writes it, with no branch on the kind: the
    // kinds of a mixed file come in no order. Always inline: its callers are quick loops.
    [[gnu::always_inline]] void WriteChannelMessage(int status, int data0, int data1)
    {
        WriteShortEvent(StatusToWrite(status, data1, runningStatus),
                        static_cast<int>(MidiBytes::ChannelDataBytes(status)), data0, data1);
    }
    // AddDelta(ticks), then WriteChannelMessage, in one step for quick loops: while the pending ticks
    // and these stay below the huge pause and the window has room, their sum goes into the event
    // straight, with one check of the window.
    [[gnu::always_inline]] void WriteChannelMessageAfter(uint32_t ticks, int status, int data0, int data1)
    {
        unsigned char* room = Room(kShortEventBytes);
        if (((pendingDelta | ticks) < kHugePause) & (room != nullptr)) {
            trackTime += ticks;
            unsigned char* out = PutVarLen(room, pendingDelta + ticks);
            pendingDelta = 0;
            out = PutMessage(out, StatusToWrite(status, data1, runningStatus),
                             static_cast<int>(MidiBytes::ChannelDataBytes(status)), data0, data1);
            Advance(static_cast<unsigned>(out - room));
            return;
        }
        WriteChannelMessageApart(ticks, status, data0, data1);
    }
    // A quick loop's own hold on the free end of the window: a run of channel messages goes in with
    // one check of room each, and the writer's fields are brought up to date once, by EndAppend.
    // Nothing else may write through the writer in between. Every Put writes what
    // WriteChannelMessageAfter writes.
    struct Appender {
        unsigned char* out = nullptr;  // where the next event goes
        unsigned char* end = nullptr;  // the end of the room; none (out == end) when closed
        int runningStatus = -1;
        uint32_t ticks = 0;  // the deltas put so far

        bool HasRoom() const { return end - out >= static_cast<std::ptrdiff_t>(kShortEventBytes); }
        // WriteChannelMessageAfter(deltaTicks, status, data0, data1) while HasRoom() and deltaTicks is
        // below the huge pause.
        [[gnu::always_inline]] void Put(uint32_t deltaTicks, int status, int data0, int data1)
        {
            ticks += deltaTicks;
            out =
                PutMessageAfter(runningStatus, PutVarLen(out, deltaTicks), StatusToWrite(status, data1, runningStatus),
                                static_cast<int>(MidiBytes::ChannelDataBytes(status)), data0, data1);
        }
    };
    // The room at the window's end; closed when ticks are pending (they belong to the next event) or
    // the writer cannot append there.
    Appender BeginAppend();
    // Takes what the appender put into the window, as the calls it stands for would have.
    void EndAppend(const Appender& appender);

    // The status a decoded channel message is written with after the status lastStatus (a status
    // byte or -1, which the mask tells apart): its own, but a silent note (a note-off or a note-on of
    // velocity 0) is a note-on after a note-on, which running status then shortens, else a note-off.
    // Worked out with no branch.
    static int StatusToWrite(int status, int data1, int lastStatus)
    {
        using namespace MidiBytes;
        constexpr int kNoteOnBit = kNoteOn - kNoteOff;
        int afterNoteOn = (lastStatus & ~kChannelMask) == kNoteOn;
        int silentNote = ((status & 0xE0) == kNoteOff) & (data1 == 0);  // 0x80 to 0x9F
        return (status & ~(silentNote * kNoteOnBit)) | ((silentNote & afterNoteOn) * kNoteOnBit);
    }

    // Controller shortcuts.
    void WriteBankSelect(int channel, int value) { WriteController(channel, MidiBytes::kCcBankSelect, value); }
    void WriteModulation(int channel, int value) { WriteController(channel, MidiBytes::kCcModulation, value); }
    void WriteBreath(int channel, int value) { WriteController(channel, MidiBytes::kCcBreath, value); }
    void WriteFootController(int channel, int value) { WriteController(channel, MidiBytes::kCcFootController, value); }
    void WritePortamentoTime(int channel, int value) { WriteController(channel, MidiBytes::kCcPortamentoTime, value); }
    void WriteDataEntry(int channel, int value) { WriteController(channel, MidiBytes::kCcDataEntry, value); }
    void WriteVolume(int channel, int value) { WriteController(channel, MidiBytes::kCcVolume, value); }
    void WritePan(int channel, int value) { WriteController(channel, MidiBytes::kCcPan, value); }
    void WriteExpression(int channel, int value) { WriteController(channel, MidiBytes::kCcExpression, value); }
    void WriteBankSelectLsb(int channel, int value) { WriteController(channel, MidiBytes::kCcBankSelectLsb, value); }
    void WriteSustain(int channel, int value) { WriteController(channel, MidiBytes::kCcSustain, value); }
    void WriteReverb(int channel, int value) { WriteController(channel, MidiBytes::kCcReverb, value); }
    void WriteChorus(int channel, int value) { WriteController(channel, MidiBytes::kCcChorus, value); }
    void WriteDataIncrement(int channel, int value) { WriteController(channel, MidiBytes::kCcDataIncrement, value); }
    void WriteDataDecrement(int channel, int value) { WriteController(channel, MidiBytes::kCcDataDecrement, value); }

    // System common and real-time messages.
    void WriteSongPosition(int value);
    void WriteSongSelect(int song);
    void WriteTuneRequest();
    void WriteClock();
    void WriteStart();
    void WriteContinue();
    void WriteStop();
    void WriteActiveSensing();

    // Meta events.
    void WriteMeta(int type, unsigned length, const unsigned char* data);
    void WriteText(int type, unsigned length, const unsigned char* data);  // types 1 to 15
    void WriteMetaFromFile(int type, FILE* source, int offset, unsigned length);
    void WriteEndOfTrack();  // at most once per track; EndTrack calls it
    void WriteTempo(uint32_t microsecondsPerQuarter);
    // denominator is the note value (a power of two up to 256); any other value counts as 4.
    void WriteTimeSignature(int numerator, int denominator, int clocksPerClick, int thirtySecondsPerQuarter);

    // System exclusive: a leading F0 in data is skipped, the body ends at its first F7 and gets one
    // when it has none. length 0 means data ends with F7 (the reset bodies).
    void WriteSysex(unsigned length, const unsigned char* data);
    void WriteSysexFromFile(FILE* source, int offset, unsigned length);
    void WriteGmReset();
    void WriteGsReset();
    void WriteGsExit();
    void WriteXgReset();

    // Events as the reader delivers them raw. A raw end-of-track is dropped (EndTrack writes it, with
    // the delta that stays pending).
    void WriteRawEvent(int status, unsigned length, const unsigned char* data);
    void WriteLongEventFromFile(int status, FILE* source, int offset, unsigned length);

    int trackStart = -1;             // offset of the open track's "MTrk"; 0: none open, -1: no header yet
    int position = 0;                // where the next byte goes
    int tracksBegun = 0;             // BeginTrack calls since Open
    int runningStatus = -1;          // last status put into the track, written or left out; -1: none
    bool endOfTrackWritten = false;  // the open track has its end-of-track event
    uint32_t pendingDelta = 0;       // ticks added since the last event
    uint32_t trackTime = 0;          // ticks added since BeginTrack
    int division = 0;                // as last given to WriteHeader

private:
    static constexpr unsigned kSmallEvent = 16;      // room for a delta, a status and a short event
    static constexpr unsigned kShortEventBytes = 7;  // the longest delta, a status and two data bytes
    static constexpr int kLastNoteStatus = MidiBytes::kNoteOn | MidiBytes::kChannelMask;

    // Encoders into a small byte array; each returns the end of what it wrote.
    static unsigned char* PutVarLen(unsigned char* out, uint32_t value)
    {
        // One or two bytes, most deltas, with no branch between the two: the deltas of a track of one
        // channel out of many take either in no order. The second byte is stored either way, as every
        // caller has room for it, and then kept or not.
        if (value < 0x4000) {
            bool two = value >= 0x80;
            out[0] = static_cast<unsigned char>(two ? 0x80 | (value >> 7) : value);
            out[1] = static_cast<unsigned char>(value & 0x7F);
            return out + 1 + two;
        }
        unsigned count = 1;
        while (count < 4 && (value >> (7 * count)) != 0)
            ++count;
        for (unsigned i = count; i-- > 1;)
            *out++ = static_cast<unsigned char>(0x80 | ((value >> (7 * i)) & 0x7F));
        *out++ = static_cast<unsigned char>(value & 0x7F);
        return out;
    }
    unsigned char* PutDelta(unsigned char* out)
    {
        out = PutVarLen(out, pendingDelta);
        pendingDelta = 0;
        return out;
    }
    // Only note-off and note-on status bytes are ever left out, and only in front of a data byte:
    // a first data byte from 0x80 up would be read back as a status. The byte is stored either way
    // and then kept or not, with no branch: running status comes and goes in no order, and the
    // bytes after it overwrite a status left out (every caller has room for it).
    unsigned char* PutStatus(unsigned char* out, int status, int firstData = 0)
    {
        return PutStatusAfter(runningStatus, out, status, firstData);
    }
    static unsigned char* PutStatusAfter(int& lastStatus, unsigned char* out, int status, int firstData)
    {
        int byte = status & 0xFF;
        bool repeated = UseRunningStatus & (byte == lastStatus) & (byte <= kLastNoteStatus) &
                        ((firstData & 0xFF) < MidiBytes::kStatusBit);
        lastStatus = byte;
        *out = static_cast<unsigned char>(byte);
        return out + (repeated ? 0 : 1);
    }

    // The free part of the write window right at position, when count bytes fit there: the common
    // case of appending, served without going through Window.
    unsigned char* Room(unsigned count)
    {
        if (position - windowOffset == static_cast<int>(windowLength) && count <= bufferSize - windowLength &&
            count <= static_cast<unsigned>(INT_MAX - position))
            return buffer + windowLength;
        return nullptr;
    }
    // Takes count bytes written into Room() into the window, as Window would have.
    void Advance(unsigned count)
    {
        windowLength += count;
        position += static_cast<int>(count);
        if (position > fileSize)
            fileSize = position;
    }
    // Writes at most maxCount bytes that encode(out) puts at out (returning their end): straight into
    // the window when they fit, else through a small array and the general path.
    template <typename Encode> void Emit(unsigned maxCount, Encode encode)
    {
        if (unsigned char* room = Room(maxCount)) {
            Advance(static_cast<unsigned>(encode(room) - room));
            return;
        }
        unsigned char bytes[kSmallEvent];
        WriteBytesThroughWindow(static_cast<unsigned>(encode(bytes) - bytes), bytes);
    }
    void WriteBigEndian(uint32_t value, int size)
    {
        Emit(4, [value, size](unsigned char* out) {
            for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
                *out++ = static_cast<unsigned char>(value >> shift);
            return out;
        });
    }

    void WriteBytesThroughWindow(unsigned length, const unsigned char* data);
    // How many of the length bytes at offset the file holds; its position is kept.
    static unsigned HeldInFile(FILE* source, int offset, unsigned length);
    void AddLongDelta(uint32_t ticks);
    // A channel or system message of dataCount (0 to 2) data bytes, with the pending delta. The
    // common case, room in the window, is inline; the rest goes the general way.
    void WriteShortEvent(int status, int dataCount, int data0, int data1)
    {
        if (unsigned char* room = Room(kShortEventBytes)) {
            Advance(static_cast<unsigned>(PutShortEvent(room, status, dataCount, data0, data1) - room));
            return;
        }
        WriteShortEventThroughWindow(status, dataCount, data0, data1);
    }
    unsigned char* PutShortEvent(unsigned char* out, int status, int dataCount, int data0, int data1)
    {
        return PutMessage(PutDelta(out), status, dataCount, data0, data1);
    }
    // The message of a short event, after its delta.
    unsigned char* PutMessage(unsigned char* out, int status, int dataCount, int data0, int data1)
    {
        return PutMessageAfter(runningStatus, out, status, dataCount, data0, data1);
    }
    static unsigned char* PutMessageAfter(int& lastStatus, unsigned char* out, int status, int dataCount, int data0,
                                          int data1)
    {
        out = PutStatusAfter(lastStatus, out, status, data0);
        // Both data bytes are stored and the count kept, as for the status byte.
        out[0] = static_cast<unsigned char>(data0);
        out[1] = static_cast<unsigned char>(data1);
        return out + dataCount;
    }
    void WriteShortEventThroughWindow(int status, int dataCount, int data0, int data1);
    // WriteChannelMessageAfter's other cases: a long pause or no room. Out of line, so the quick
    // loops keep their registers.
    void WriteChannelMessageApart(uint32_t ticks, int status, int data0, int data1);
    // The delta, the status, a meta type unless it is negative, the length as a variable-length quantity.
    void WriteEventHeader(int status, int metaType, uint32_t length);
    bool FitsVarLen(uint64_t length);

    bool* failureFlag = nullptr;  // the owner's flag, set at destruction when bytes were lost
    bool bytesLost = false;       // some bytes or an event could not be written
};
