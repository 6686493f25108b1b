// MidiReader: reads a Standard MIDI File from start to end and reports every event through virtual
// callbacks; subclasses override the callbacks they need (and set flags in their constructors).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "engine/MidiBytes.h"
#include "engine/MidiStream.h"
#include "engine/ReaderFlags.h"

class MidiReader : public MidiStream {
public:
    static constexpr unsigned kDefaultTempo = 500000;  // microseconds per quarter note
    static constexpr unsigned kHugeDelta = 0x1000000;  // a delta this large ends the track

    // Opens path (or the supplied handle) as MidiStream does; flags start at 0.
    MidiReader(const char* path, FILE* file, int mode);

    // --- Stream operations ---
    ~MidiReader() override = default;
    // Resets the reading state (not flags or progress) and opens the stream.
    bool Open(const char* path, FILE* file, int mode) override;
    void Close() override;
    void Error(const char* message) override;
    void Warning(const char* message) override;

    // --- Reading operations ---
    // Header and every track; true when the file was read to its last track.
    virtual bool ReadFile();
    // Finds and reads the header chunk; calls OnHeader.
    virtual bool ReadHeader();
    // Reads the track chunk at position; calls OnTrackStart, the event callbacks and OnTrackEnd.
    virtual bool ReadTrack(int trackNumber);
    // Decodes one event at position (after its delta); the bytes it occupied, 0 for failure.
    int ReadEvent(int trackEnd);

    // --- Framing callbacks ---
    virtual void OnHeader(int format, int trackCount, int division);
    // channel: the track's only channel, -1 for none, -2 for several (first window only).
    virtual void OnTrackStart(int trackNumber, unsigned length, int channel);
    virtual void OnTrackEnd(int trackNumber);
    virtual void OnDeltaTime(unsigned delta);

    // --- Raw and long events ---
    // RawSystem: a sysex body (status 0xF0) or a whole meta event (0xFF) too large for the window.
    virtual void OnLongEventInFile(int status, FILE* file, int offset, unsigned length);
    // An event delivered undecoded under one of the Raw flags.
    virtual void OnRawEvent(int status, unsigned length, const unsigned char* data);

    // --- Meta events ---
    // The data of a meta event too large for the window.
    virtual void OnMetaInFile(int type, FILE* file, int offset, unsigned length);
    // A meta event with no specific callback, a specific one of another length, or any under GenericMeta.
    virtual void OnMetaEvent(int type, unsigned length, const unsigned char* data);
    // Types 1 to 15; name "text" ... "cuepoint" for 1 to 7, null for 8 to 15.
    virtual void OnTextEvent(int type, unsigned length, const char* name, const unsigned char* data);
    virtual void OnEndOfTrack();
    virtual void OnChannelPrefix(int channel);
    virtual void OnPortPrefix(int port);
    virtual void OnSequenceNumber(int number);
    virtual void OnSmpteOffset(int rate, int hours, int minutes, int seconds, int frames, int subframes);
    virtual void OnTimeSignature(int numerator, int denominator, int clocksPerClick, int thirtySecondsPerQuarter);
    virtual void OnTempo(unsigned microsecondsPerQuarter);
    virtual void OnKeySignature(int sf, int mi);

    // --- Channel messages ---
    virtual void OnProgramChange(int channel, int program);
    // A controller with no specific callback; every specific controller default forwards here.
    virtual void OnController(int channel, int controller, int value);
    virtual void OnBankSelect(int channel, int value);      // controller 0
    virtual void OnModulation(int channel, int value);      // 1
    virtual void OnBreath(int channel, int value);          // 2
    virtual void OnFootController(int channel, int value);  // 4
    virtual void OnPortamentoTime(int channel, int value);  // 5
    virtual void OnDataEntry(int channel, int value);       // 6
    virtual void OnVolume(int channel, int value);          // 7
    virtual void OnPan(int channel, int value);             // 10
    virtual void OnExpression(int channel, int value);      // 11
    virtual void OnBankSelectLsb(int channel, int value);   // 32
    virtual void OnSustain(int channel, int value);         // 64
    virtual void OnReverb(int channel, int value);          // 91
    virtual void OnChorus(int channel, int value);          // 93
    virtual void OnDataIncrement(int channel, int value);   // 96
    virtual void OnDataDecrement(int channel, int value);   // 97
    virtual void OnRpnLsb(int channel, int value);          // 100
    virtual void OnRpnMsb(int channel, int value);          // 101, outside a pitch-bend-range sequence
    // RPN 0/0 then data entry; the default gives the three controllers back with their zero deltas.
    virtual void OnPitchBendRange(int channel, int semitones);
    virtual void OnNoteOn(int channel, int note, int velocity);
    // Also note on with velocity 0.
    virtual void OnNoteOff(int channel, int note, int velocity);
    virtual void OnPitchBend(int channel, int value);
    virtual void OnPolyPressure(int channel, int note, int value);
    virtual void OnChannelPressure(int channel, int value);

    // --- System common and real-time messages ---
    virtual void OnSongPosition(int value);
    virtual void OnSongSelect(int song);
    virtual void OnTuneRequest();
    virtual void OnClock();
    virtual void OnStart();
    virtual void OnContinue();
    virtual void OnStop();
    virtual void OnActiveSensing();

    // --- System exclusive ---
    // A body too large for the window.
    virtual void OnSysexInFile(FILE* file, int offset, unsigned length);
    // The body after the length prefix, ending with 0xF7; not made for a recognised reset.
    virtual void OnSysex(unsigned length, const unsigned char* data);
    virtual void OnXgReset();
    virtual void OnGmReset();
    virtual void OnGsReset();
    virtual void OnGsExit();

    // --- File end and reports ---
    virtual void OnFileEnd();
    // A delta of 0x1000000 or more, or a pause of about an hour; the default warns.
    virtual void OnHugeDelta(unsigned delta);
    virtual void OnProgress(int percent);

    // --- Window access ---
    // The next count bytes at position, not consumed; null when unavailable.
    virtual const unsigned char* Peek(unsigned count);

    // --- Primitives, all at position ---
    // count bytes, consumed; null (with a report) when they cannot be read.
    const unsigned char* Get(unsigned count)
    {
        if (const unsigned char* bytes = InWindow(count)) {
            position += static_cast<int>(count);
            return bytes;
        }
        return GetOutsideWindow(count);
    }
    // 0 to 255, or -1 when no byte can be read.
    int ReadByte()
    {
        if (const unsigned char* byte = InWindow(1)) {
            ++position;
            return *byte;
        }
        const unsigned char* byte = GetOutsideWindow(1);
        return byte ? *byte : -1;
    }
    // Big-endian numbers; 0 when the bytes cannot be read.
    unsigned Read16();
    unsigned Read24();
    unsigned Read32();
    // A variable-length quantity of at most 4 bytes; sets varLenSize, and abort at the end of the file.
    unsigned ReadVarLen()
    {
        if (!WindowHolds(4))
            return ReadVarLenByBytes();
        const unsigned char* bytes = Cursor();
        if (bytes[0] < 0x80) {  // most deltas are one byte
            varLenSize = 1;
            ++position;
            return bytes[0];
        }
        unsigned size = 0;
        unsigned value = DecodeVarLen(bytes, size);
        varLenSize = size;
        position += static_cast<int>(size);
        return value;
    }
    // Advances by count when that stays inside the file; false (and no move) otherwise.
    bool Skip(int count);
    // A negative offset is ignored.
    void Seek(int offset)
    {
        if (offset >= 0)
            position = offset;
    }
    // The offset of "MThd" (also inside a wrapper such as RIFF), or -1.
    int FindHeader();
    // After an 0xF0/0xF7 status: the body length, position on the first body byte; 0 when no end.
    unsigned ReadSysexLength(unsigned limit);
    // The channel use of the track's first window: 0 to 15, -1 for none, -2 for several.
    int ScanTrackChannel(unsigned length);
    // body equals signature, which ends at its 0xF7 (a leading 0xF0 is skipped; at index 1 a
    // signature byte 0x10 matches any device number 0x10 to 0x1F).
    static bool MatchSysex(const unsigned char* signature, const unsigned char* body, unsigned length);

protected:
    unsigned flags = 0;  // ReaderFlags, set by a subclass's constructor

public:
    int format = 0;
    int trackCount = 0;
    int division = 0;

protected:
    int trackNumber = 0;
    int trackChannel = -1;
    unsigned tempo = 0;
    int progress = -1;  // no percentage: the first one is always reported
    int runningStatus = -1;

public:
    unsigned chunkLength = 0;

protected:
    bool trackStop = false;

public:
    bool abort = false;

protected:
    int chunkStart = 0;

public:
    int eventStart = 0;
    int position = 0;
    unsigned varLenSize = 0;  // not a char: a char store would make the compiler reload every member

protected:
    // How a run of the quick loop ended: Declined leaves the next event, untouched, to the general loop.
    enum class QuickStep { Declined, Moved, Finished, Failed };
    // The common events of a track in one run (see ReadQuickEventsOf). DirectCallbacks overrides it,
    // so that the run of a final reader class calls its callbacks directly.
    virtual QuickStep ReadQuickEvents(int trackEnd);
    // The quick loop and the delivery of a decoded channel message, calling self's callbacks; with a
    // final Self these calls need no virtual dispatch. Defined in MidiReaderDispatch.h.
    template <class Self> QuickStep ReadQuickEventsOf(Self& self, int trackEnd);
    // A quick run for a final class that writes the common events itself, with no callback: take(e)
    // gets each decoded QuickEvent and returns false to leave it, untouched, to the general loop (as
    // does an RPN MSB of its own). take must not read or move the reader: its state stays in
    // registers and is stored when the run ends. Defined in MidiReaderDispatch.h.
    template <class Take> QuickStep TakeQuickEvents(int trackEnd, Take take);
    // RPN MSB, unless GenericControllers gives it to OnController: DeliverRpnMsb takes it, as it may
    // read on. Defined in MidiReaderDispatch.h.
    static bool IsRpnMsbOfItsOwn(int status, unsigned data0, unsigned readerFlags);
    // Every channel message but an RPN MSB of its own (see IsRpnMsbOfItsOwn).
    template <class Self> void DispatchTo(Self& self, int status, unsigned data0, unsigned data1);
    template <class Self> void DeliverControllerTo(Self& self, int channel, int controller, int value);
    static constexpr unsigned kPauseCheckFrom = 1000;  // smaller deltas make 0 whole milliseconds of pause
    // The variable-length quantity of at most 4 bytes at bytes, all of them readable; size: its bytes.
    static unsigned DecodeVarLen(const unsigned char* bytes, unsigned& size)
    {
        unsigned value = 0;
        unsigned byte;
        size = 0;
        do {
            byte = bytes[size++];
            value = (value << 7) | (byte & 0x7F);
        } while ((byte & 0x80) && size < 4);
        return value;
    }
    static constexpr unsigned kQuickBytes = 4 + 3;  // the longest delta, a status and two data bytes
    // A delta and the channel message after it, decoded from kQuickBytes readable bytes as the quick
    // loops take them: common when the delta is short and the message has sound data bytes.
    struct QuickEvent {
        unsigned delta;
        unsigned deltaSize;
        int statusBytes;  // 0 under running status
        int status;
        unsigned dataCount;
        unsigned data0;
        unsigned data1;  // 0 for one-byte messages
        bool common;
    };
    // How a quick loop decodes: Read decodes each event whatever its form, picking running status
    // with no branch, so that each event's place waits for the byte before it. Given and Running
    // first try the usual form of the run's events: a one-byte delta and a message with two data
    // bytes, with its status byte (Given) or under running status (Running). Its size is then known
    // before its bytes come; any other event is decoded as Read decodes it.
    enum class StatusPick { Read, Given, Running };
    template <StatusPick pick> static bool HasUsualForm(const unsigned char* bytes, int running)
    {
        using namespace MidiBytes;
        if constexpr (pick == StatusPick::Given)
            return bytes[0] < kStatusBit && HasTwoDataBytes(bytes[1]) && !((bytes[2] | bytes[3]) & kStatusBit);
        else if constexpr (pick == StatusPick::Running)
            return bytes[0] < kStatusBit && HasTwoDataBytes(running) && !((bytes[1] | bytes[2]) & kStatusBit);
        return false;
    }
    // An event of the usual form, as DecodeQuickEvent decodes it.
    template <StatusPick pick> static QuickEvent UsualEvent(const unsigned char* bytes, int running)
    {
        if constexpr (pick == StatusPick::Given)
            return {bytes[0], 1, 1, bytes[1], 2, bytes[2], bytes[3], true};
        return {bytes[0], 1, 0, running, 2, bytes[1], bytes[2], true};
    }
    // DecodeQuickEvent with the pick's usual form tried first.
    template <StatusPick pick> static QuickEvent DecodeQuickEventAs(const unsigned char* bytes, int running)
    {
        return HasUsualForm<pick>(bytes, running) ? UsualEvent<pick>(bytes, running) : DecodeQuickEvent(bytes, running);
    }
    static QuickEvent DecodeQuickEvent(const unsigned char* bytes, int running)
    {
        unsigned deltaSize = 1;
        unsigned delta = bytes[0];
        if (delta & 0x80)  // most deltas are one byte
            delta = DecodeVarLen(bytes, deltaSize);
        return DecodeQuickMessage(delta, deltaSize, bytes + deltaSize, running);
    }
    // DecodeQuickEvent with a way of its own for a one-byte delta, after which the message lies at
    // a constant place. ReadQuickEventsAs gains from it; the loops that write events lose.
    [[gnu::always_inline]] static QuickEvent DecodeQuickEventByDelta(const unsigned char* bytes, int running)
    {
        if (bytes[0] < MidiBytes::kStatusBit)
            return DecodeQuickMessage(bytes[0], 1, bytes + 1, running);
        return DecodeQuickEvent(bytes, running);
    }
    // The channel message at event, after its delta.
    static QuickEvent DecodeQuickMessage(unsigned delta, unsigned deltaSize, const unsigned char* event, int running)
    {
        using namespace MidiBytes;
        QuickEvent e;
        e.delta = delta;
        e.deltaSize = deltaSize;
        int first = event[0];
        e.statusBytes = first >> 7;
        e.status = EventStatus(first, running);
        e.dataCount = ChannelDataBytes(e.status);
        e.data0 = event[e.statusBytes];
        e.data1 = e.dataCount == 2 ? event[e.statusBytes + 1] : 0;
        e.common = e.delta < kPauseCheckFrom && IsChannelStatus(e.status) && !((e.data0 | e.data1) & kStatusBit);
        return e;
    }
    // What a quick run keeps in registers: the window and the flags as they were when it started, and
    // where it ends: its events start below stop, inside the track, with the percentage reported,
    // and leaving the window room for the longest of them. stop is -1 when no run may start here.
    struct QuickRun {
        int stop;
        const unsigned char* window;
        int offset;
        unsigned length;
        unsigned flags;

        const unsigned char* Bytes(int at) const { return window + (at - offset); }
    };
    QuickRun StartQuickRun(int trackEnd) const
    {
        return {QuickRunStop(trackEnd), buffer, windowOffset, windowLength, flags};
    }
    // What a run of ReadQuickEventsAs keeps while it lasts.
    struct QuickPlace {
        const QuickRun& run;
        int trackEnd;
        int low;  // progressLow when the run started
    };
    // One decoded event of a run at at to its two callbacks; false when the run ends, with step.
    template <class Self>
    bool DeliverQuickEvent(Self& self, const QuickEvent& e, int running, const QuickPlace& place, int& at,
                           QuickStep& step);
    // The pick for a run, from its first events: a mix changes slowly.
    StatusPick PickFor(const QuickRun& run) const;
    // Read holds for the next runs of the track, as each pick decodes its sample twice. A form
    // tried first is picked again for each run: it costs much where it misses.
    StatusPick NextPick(const QuickRun& run)
    {
        if (runsToPick == 0 || statusPick != StatusPick::Read) {
            statusPick = PickFor(run);
            runsToPick = kRunsPerPick;
        }
        --runsToPick;
        return statusPick;
    }
    static constexpr unsigned kRunsPerPick = 32;
    // The quick loops with one pick; ReadQuickEventsOf and TakeQuickEvents choose it.
    template <StatusPick pick, class Self> QuickStep ReadQuickEventsAs(Self& self, int trackEnd);

private:
    // The loop over a track's events, from position to trackEnd.
    bool ReadTrackEvents(int trackEnd);
    int QuickRunStop(int trackEnd) const
    {
        if (abort || progress != progressPercent || (flags & kRawChannelMessages))
            return -1;
        if (position < progressLow || position < windowOffset || windowLength < kQuickBytes)
            return -1;
        int roomEnd = windowOffset + static_cast<int>(windowLength - kQuickBytes) + 1;
        return std::min(trackEnd, std::min(progressHigh, roomEnd));
    }
    // True when a callback has changed what ReadQuickEventsOf keeps in registers.
    bool Moved(int at, int running, const QuickRun& run) const
    {
        return position != at || runningStatus != running || buffer != run.window || windowOffset != run.offset ||
               windowLength != run.length || flags != run.flags;
    }
    // ReadEvent's work, inline in the track loop.
    int ReadThisEvent(int trackEnd);

    // True when the window already holds count bytes at position.
    bool WindowHolds(unsigned count) const
    {
        // Both offsets are not negative: a position before the window wraps to a large distance, which
        // adding count in 64 bits cannot wrap back.
        uint64_t end = uint64_t{static_cast<unsigned>(position) - static_cast<unsigned>(windowOffset)} + count;
        return end <= windowLength;
    }
    // The window's byte at position, once WindowHolds.
    const unsigned char* Cursor() const { return buffer + (position - windowOffset); }
    // The count bytes at position when the window already holds them; null otherwise.
    const unsigned char* InWindow(unsigned count) const { return WindowHolds(count) ? Cursor() : nullptr; }
    // In-window bytes without a virtual call; Peek only when the window must move.
    const unsigned char* PeekBytes(unsigned count)
    {
        const unsigned char* bytes = InWindow(count);
        return bytes ? bytes : Peek(count);
    }
    const unsigned char* GetOutsideWindow(unsigned count);
    unsigned ReadVarLenByBytes();
    // ReadVarLen for the channel scan: false at the end of the file, with nothing reported.
    bool ScanVarLen(unsigned& value);
    // The file byte at offset, or -1; may move the window.
    int ByteAt(long long offset);
    // offset + length, held at the largest offset so that a hostile length cannot overflow.
    static int OffsetAfter(int offset, unsigned length);

    // True when position gives the percentage last reported.
    bool ProgressSettled() const
    {
        return position >= progressLow && position < progressHigh && progress == progressPercent;
    }
    void ReportProgress()
    {
        if (!ProgressSettled())
            UpdateProgress();
    }
    void UpdateProgress();
    bool IsHugePause(unsigned delta) const;

    // Event decoding by family; the Read ones return false when the event failed.
    int ReadOtherEvent(int trackEnd);
    // A channel message whose data bytes start at data in the window.
    int ReadChannelMessage(int status, const unsigned char* data);
    void DeliverChannelMessage(int status, const unsigned char* data);
    void WarnAboutDataBytes(int status, const unsigned char* data);
    // RPN MSB: a pitch-bend-range sequence, or the controller alone.
    void DeliverRpnMsb(int status, int value);
    // A decoded channel message to its callback, RPN MSB included.
    void Dispatch(int status, unsigned data0, unsigned data1);
    bool ReadSystemMessage(int status);
    bool ReadSysex(int trackEnd);
    void DeliverSysex(unsigned length, const unsigned char* body);
    bool ReadMeta(int trackEnd);
    // trackLeft: the track's bytes from the meta data on (the garbage after an end of track).
    void DeliverMeta(int type, unsigned length, const unsigned char* data, long trackLeft);

    // The positions [progressLow, progressHigh) share the percentage progressPercent.
    int progressLow = 0;
    int progressHigh = 0;
    int progressPercent = -1;
    StatusPick statusPick = StatusPick::Read;  // the last run's
    unsigned runsToPick = 0;                   // 0: the next run picks; each track's first run does
};
