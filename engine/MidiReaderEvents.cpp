// MidiReader: the loop over a track's events, decoding one event (running status, channel, system,
// system exclusive and meta events) and delivering it through the callback that the flags choose.
#include "engine/MidiReader.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/MidiBytes.h"
#include "engine/MidiReaderDispatch.h"
#include "engine/ResetMessages.h"

using namespace MidiBytes;

namespace {
// Walks a track from position to its end, offering each stretch to the quick loop first and
// reading what that declines one event at a time. A delta goes to OnDeltaTime, then ReadThisEvent
// sends channel messages inside the window to ReadChannelMessage and everything else to
// ReadOtherEvent. The event readers share position, eventStart and runningStatus, and report the
// bytes taken, with 0 for failure. Callbacks may change that state or set abort, so position and
// runningStatus are updated before a channel message is delivered and abort is tested after
// callbacks.
const char kInvalidNote[] = "invalid note value used";
const char kInvalidVelocity[] = "invalid note velocity used";
const char kInvalidControlValue[] = "invalid control value used";
const char kInvalidProgram[] = "invalid program used";
const char kSysexEndMissing[] = "end of sysex not found";

// Two groups of four bytes: zero delta, status, RPN LSB, 0, then zero delta, status, data entry,
// semitones.
constexpr unsigned kPitchBendRangeTail = 8;
constexpr int kLargestShift = 30;  // 2 to this power is the largest denominator an int holds

// Measures with a first vsnprintf, then prints into a string of that size. The result is empty
// when formatting fails.
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A va_list cannot be used again after vsnprintf has walked it, so the measuring pass gets its
    // own copy.
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    return text;
}

// Types 1 to 7 index the table from 0, so type 3 gives "trackname"; any other type gives null.
const char* TextName(int type)
{
    static const char* const names[] = {"text", "copyright", "trackname", "instrument", "lyric", "marker", "cuepoint"};
    return type >= 1 && type <= 7 ? names[type - 1] : nullptr;
}
}  // namespace

// Call it with position already past the message: DeliverRpnMsb looks at the bytes from there on
// and may consume them.
inline void MidiReader::Dispatch(int status, unsigned data0, unsigned data1)
{
    if (IsRpnMsbOfItsOwn(status, data0, flags))
        return DeliverRpnMsb(status, static_cast<int>(data1));
    DispatchTo(*this, status, data0, data1);
}

// Decoded channel messages with sound data bytes, most of a file, take the short way: one jump to
// their callback, whatever their kind.
inline int MidiReader::ReadChannelMessage(int status, const unsigned char* data)
{
    // 1 when the status byte is in the file, 0 under running status, as data then points at the
    // cursor itself.
    int statusBytes = static_cast<int>(data - Cursor());
    unsigned count = ChannelDataBytes(status);
    unsigned data0 = data[0];
    unsigned data1 = count == 2 ? data[1] : 0;
    // Must come before delivery, since Dispatch may read on from position for a pitch-bend range.
    position += statusBytes + static_cast<int>(count);
    // One test covers both data bytes: a top bit in either one, or any raw channel flag, sends the
    // message the slower way, which warns and picks the raw callback.
    if (((data0 | data1) & kStatusBit) || (flags & kRawChannelMessages)) {
        DeliverChannelMessage(status, data);
    } else {
        runningStatus = status;
        Dispatch(status, data0, data1);
    }
    // Taken after delivery, so it includes the eight further bytes of a pitch-bend range.
    return position - eventStart;
}

inline int MidiReader::ReadThisEvent(int trackEnd)
{
    if (abort)
        return 0;
    eventStart = position;

    // Most events are channel messages lying inside the window: decode them straight from it. Running
    // status or not is chosen without a branch, so that the next position need not wait for the byte.
    if (WindowHolds(3)) {
        // Three bytes hold the longest channel message, a status and two data bytes, so no further
        // bounds check is needed.
        const unsigned char* bytes = Cursor();
        int first = bytes[0];
        // For example 0x90 >> 7 is 1, and a data byte such as 0x3C gives 0.
        int statusBytes = first >> 7;  // 0 under running status
        int status = EventStatus(first, runningStatus);
        if (IsChannelStatus(status))
            return ReadChannelMessage(status, bytes + statusBytes);
    }
    // Nothing has been consumed yet, so this starts again from the same position.
    return ReadOtherEvent(trackEnd);
}

// Gives callers outside this file, such as the quick loop's templates, a way to ReadThisEvent,
// which is inline here.
int MidiReader::ReadEvent(int trackEnd)
{
    return ReadThisEvent(trackEnd);
}

// The common events go through ReadQuickEvents; the loop below takes the rest, one at a time.
bool MidiReader::ReadTrackEvents(int trackEnd)
{
    while (!trackStop && position < trackEnd) {
        // Declined falls through to the general way below, which takes one event, so the loop
        // cannot stall on it. Moved goes back to the loop's condition, because a callback may have
        // changed position or trackStop.
        QuickStep step = ReadQuickEvents(trackEnd);
        if (step == QuickStep::Failed)
            return false;
        if (step == QuickStep::Finished)
            break;
        if (step == QuickStep::Moved)
            continue;
        ReportProgress();
        unsigned delta = ReadVarLen();
        if (abort)
            return false;
        // Such a delta never reaches OnDeltaTime and its event is not read, unlike the pause
        // below, whose delta has already been delivered.
        if (delta >= kHugeDelta) {
            OnHugeDelta(delta);
            trackStop = true;
            break;
        }
        OnDeltaTime(delta);
        if (abort)
            return false;
        if (delta >= kPauseCheckFrom && IsHugePause(delta)) {
            OnHugeDelta(delta);
            trackStop = true;  // the event after the pause is still read
        }
        if (ReadThisEvent(trackEnd) <= 0) {
            trackStop = false;
            return false;
        }
        // A callback can set abort even though the event itself was read in full.
        if (abort)
            return false;
    }
    // True does not prove that trackEnd was reached: a huge pause also ends here, with trackStop
    // still set.
    return true;
}

// MidiReader is not final, so TakesDefaultOf is false and each controller goes through its own
// virtual callback, where an override is found.
MidiReader::QuickStep MidiReader::ReadQuickEvents(int trackEnd)
{
    return ReadQuickEventsOf(*this, trackEnd);
}

// Decoding the first events twice costs less than a wrong pick: a form tried first that misses
// one event in eight, or more, costs more in wrong guesses than it saves.
MidiReader::StatusPick MidiReader::PickFor(const QuickRun& run) const
{
    constexpr int kSample = 16;  // a shorter run is not worth a guess
    constexpr int kShare = 8;    // a form is tried first when all but one event in kShare have it
    // The sample runs on local copies, so the reader's state stays as it was for the real run.
    int at = position;
    int running = runningStatus;
    int given = 0;
    for (int events = 0; events < kSample; ++events) {
        if (at >= run.stop)
            return StatusPick::Read;
        const QuickEvent e = DecodeQuickEvent(run.Bytes(at), running);
        if (!e.common)
            return StatusPick::Read;
        // statusBytes is 1 or 0, so this counts the events that carry their own status.
        given += e.statusBytes;
        running = e.status;
        at += static_cast<int>(e.deltaSize) + e.statusBytes + static_cast<int>(e.dataCount);
    }
    // With 16 events, 14 or more status bytes pick Given, 2 or fewer pick Running, and 3 to 13
    // leave Read.
    if (given * kShare >= kSample * (kShare - 1))
        return StatusPick::Given;
    if (given * kShare <= kSample)
        return StatusPick::Running;
    return StatusPick::Read;
}

// Near the window's end, or not a channel message.
int MidiReader::ReadOtherEvent(int trackEnd)
{
    int status;
    const unsigned char* next = PeekBytes(1);
    // The byte is only peeked at, because under running status it is the first data byte and must
    // still be there for Get.
    if (next && *next < kStatusBit && runningStatus >= 0) {
        status = runningStatus;
    } else {
        status = ReadByte();
        if (status < 0)
            return 0;
    }

    bool ok;
    // Reached only without a running status, since otherwise a data byte would have taken the
    // branch above.
    if (status < kStatusBit) {
        Error(Format("illegal midi command %02X", status).c_str());
        ok = false;
    } else if (status < kSysex) {
        const unsigned char* data = Get(ChannelDataBytes(status));
        ok = data != nullptr;
        if (ok)
            DeliverChannelMessage(status, data);
    } else if (status == kSysex || status == kSysexEnd) {
        ok = ReadSysex(trackEnd);
    } else if (status == kMeta) {
        ok = ReadMeta(trackEnd);
    } else {
        ok = ReadSystemMessage(status);
    }
    return ok ? position - eventStart : 0;
}

// The data bytes have been consumed.
void MidiReader::DeliverChannelMessage(int status, const unsigned char* data)
{
    // For a one-byte message data[1] is not part of the event and must not be looked at.
    bool twoBytes = ChannelDataBytes(status) == 2;
    if ((data[0] | (twoBytes ? data[1] : 0)) & kStatusBit)
        WarnAboutDataBytes(status, data);  // before any raw delivery
    runningStatus = status;
    unsigned rawFlag;
    switch (status & kMessageMask) {
    case kNoteOff:
    case kNoteOn:
        rawFlag = RawNotes;
        break;
    case kPolyPressure:
        rawFlag = RawPolyPressure;
        break;
    case kController:
        rawFlag = RawControllers;
        break;
    case kProgramChange:
        rawFlag = RawProgramChange;
        break;
    case kChannelPressure:
        rawFlag = RawChannelPressure;
        break;
    default:
        rawFlag = RawPitchBend;
        break;
    }
    // A warning does not drop or mask the data: a note byte of 0x85 is still passed on, as 133.
    if (flags & rawFlag)
        OnRawEvent(status, twoBytes ? 2 : 1, data);
    else
        Dispatch(status, data[0], twoBytes ? data[1] : 0);
}

void MidiReader::WarnAboutDataBytes(int status, const unsigned char* data)
{
    switch (status & kMessageMask) {
    case kNoteOff:
    case kNoteOn:
        if (data[0] >= kStatusBit)
            Warning(kInvalidNote);
        if (data[1] >= kStatusBit)
            Warning(kInvalidVelocity);
        break;
    case kController:
        if (data[1] >= kStatusBit)
            Warning(kInvalidControlValue);
        break;
    case kProgramChange:
        if (data[0] >= kStatusBit)
            Warning(kInvalidProgram);
        break;
    default:
        break;  // pressure and pitch bend data are passed as read
    }
}

// RPN 0/0 followed at zero deltas by its LSB and data entry, each with its own status byte.
void MidiReader::DeliverRpnMsb(int status, int value)
{
    int channel = status & kChannelMask;
    // Only peeks, so when the pattern fails the following events remain to be read on their own.
    // On channel 2 the bytes 00 B2 64 00 00 B2 06 0C match and give 12 semitones; the repeated
    // status keeps all three on one channel.
    const unsigned char* tail = value == 0 ? PeekBytes(kPitchBendRangeTail) : nullptr;
    if (tail && tail[0] == 0 && tail[1] == status && tail[2] == kCcRpnLsb && tail[3] == 0 && tail[4] == 0 &&
        tail[5] == status && tail[6] == kCcDataEntry) {
        int semitones = tail[7];
        Get(kPitchBendRangeTail);
        OnPitchBendRange(channel, semitones);
    } else {
        OnRpnMsb(channel, value);
    }
}

bool MidiReader::ReadSystemMessage(int status)
{
    // Negative marks a status that is not accepted here; 0 is a message without data, whose raw
    // delivery gets a null pointer.
    int dataBytes = SystemDataBytes(status);
    if (dataBytes < 0) {
        Error(Format("unexpected command byte %02X", status).c_str());
        return false;
    }
    unsigned count = static_cast<unsigned>(dataBytes);
    const unsigned char* data = nullptr;
    if (count > 0 && !(data = Get(count)))
        return false;
    if (flags & RawSystem) {
        OnRawEvent(status, count, data);
        return true;
    }
    switch (status) {
    case kSongPosition:
        // Low seven bits first: 0x10 0x02 gives 16 + 2 * 128 = 272.
        OnSongPosition(data[0] + data[1] * 128);
        break;
    case kSongSelect:
        OnSongSelect(data[0]);
        break;
    case kTuneRequest:
        OnTuneRequest();
        break;
    case kClock:
        OnClock();
        break;
    case kStart:
        OnStart();
        break;
    case kContinue:
        OnContinue();
        break;
    case kStop:
        OnStop();
        break;
    default:
        // Takes each accepted status not named above, so a new one in SystemDataBytes needs its
        // own case.
        OnActiveSensing();
        break;
    }
    return true;
}

bool MidiReader::ReadSysex(int trackEnd)
{
    // The test keeps the unsigned difference from wrapping when position is already at or past the
    // end.
    unsigned left = position < trackEnd ? static_cast<unsigned>(trackEnd - position) : 0;
    unsigned length = ReadSysexLength(left);
    if (length == 0) {
        Error(kSysexEndMissing);
        return false;
    }
    int start = position;
    // A body inside the window is delivered as bytes; a longer one is skipped and described by its
    // file offset and length, without being compared with the reset messages.
    if (length < Available(start)) {
        const unsigned char* body = Get(length);
        if (!body)
            return false;
        DeliverSysex(length, body);
    } else {
        Skip(static_cast<int>(length));
        if (flags & RawSystem)
            OnLongEventInFile(kSysex, File(), start, length);
        else
            OnSysexInFile(File(), start, length);
    }
    return true;
}

void MidiReader::DeliverSysex(unsigned length, const unsigned char* body)
{
    if (flags & GenericSysex) {
        if (flags & RawSystem)
            OnRawEvent(kSysex, length, body);
        else
            OnSysex(length, body);
    } else if (MatchSysex(ResetMessages::kGmSystemOn, body, length)) {
        OnGmReset();
    } else if (MatchSysex(ResetMessages::kGsReset, body, length)) {
        OnGsReset();
    } else if (MatchSysex(ResetMessages::kGsExit, body, length)) {
        OnGsExit();
    } else if (MatchSysex(ResetMessages::kXgSystemOn, body, length)) {
        OnXgReset();
    } else {
        OnSysex(length, body);
    }
}

// The signature must end in kSysexEnd, which is what stops the loop; its leading kSysex is
// optional, as body starts after that byte. The whole body must match, end byte included.
bool MidiReader::MatchSysex(const unsigned char* signature, const unsigned char* body, unsigned length)
{
    if (signature[0] == kSysex)
        ++signature;
    for (unsigned index = 0;; ++index) {
        if (index >= length)
            return false;
        unsigned char expected = signature[index];
        // An expected 0x10 in the second place matches 0x10 to 0x1F, so the low four bits are free
        // there.
        bool equal = index == 1 && expected == 0x10 ? (body[index] & 0xF0) == 0x10 : body[index] == expected;
        if (!equal)
            return false;
        if (expected == kSysexEnd)
            return index + 1 == length;
    }
}

bool MidiReader::ReadMeta(int trackEnd)
{
    int type = ReadByte();
    if (type < 0)
        return false;
    unsigned length = ReadVarLen();
    if (abort)
        return false;
    int dataStart = position;

    if (flags & RawSystem) {
        // Steps back over the length and type bytes, so the raw event holds them too. With
        // dataStart 102, a one-byte length and 3 data bytes, it starts at 100 and is 5 bytes long.
        int typeOffset = dataStart - varLenSize - 1;
        unsigned total = 1 + varLenSize + length;
        position = typeOffset;
        if (total <= Available(typeOffset)) {
            if (const unsigned char* event = Get(total))
                OnRawEvent(kMeta, total, event);
        } else {
            OnLongEventInFile(kMeta, File(), typeOffset, total);
        }
    } else if ((flags & GenericMeta) && type != kMetaEndOfTrack) {
        if (length < Available(dataStart)) {
            if (const unsigned char* data = Get(length))
                OnMetaEvent(type, length, data);
        } else {
            OnMetaInFile(type, File(), dataStart, length);
        }
    } else if (length > Available(dataStart)) {
        OnMetaInFile(type, File(), dataStart, length);
    } else {
        // End of track comes here even under GenericMeta, so OnEndOfTrack is still called. The
        // bytes left are counted from dataStart, so it does not matter whether Get runs before or
        // after.
        DeliverMeta(type, length, Get(length), trackEnd - dataStart);
    }
    // Set from dataStart whichever branch ran, so the next event is found even if a branch
    // consumed nothing or a callback moved position.
    position = OffsetAfter(dataStart, length);
    return true;
}

void MidiReader::DeliverMeta(int type, unsigned length, const unsigned char* data, long trackLeft)
{
    // Missing data counts only when there should be some: an empty text still goes out, with
    // length 0.
    if (length > 0 && !data)
        return;
    if (type >= kMetaText && type <= kMetaLastText) {
        OnTextEvent(type, length, TextName(type), data);
    } else if (type == kMetaSequenceNumber && length == 2) {
        OnSequenceNumber(data[0] * 256 + data[1]);
    } else if (type == kMetaChannelPrefix && length == 1) {
        OnChannelPrefix(data[0]);
    } else if (type == kMetaPortPrefix && length == 1) {
        OnPortPrefix(data[0]);
    } else if (type == kMetaEndOfTrack) {
        if (trackLeft > 0)
            Warning(Format("%ld bytes garbage at end of track %d", trackLeft, trackNumber).c_str());
        OnEndOfTrack();
    } else if (type == kMetaTempo && length >= 3) {
        // Big-endian microseconds per quarter note: 07 A1 20 gives 500000, which is 120 beats a
        // minute.
        tempo = unsigned{data[0]} << 16 | unsigned{data[1]} << 8 | data[2];
        OnTempo(tempo);
    } else if (type == kMetaSmpteOffset && length == 5) {
        // The first byte holds two values: 0x61 splits into 3 from the top three bits and 1 from
        // the low five.
        OnSmpteOffset(data[0] >> 5, data[0] & 0x1F, data[1], data[2], data[3], data[4]);
    } else if (type == kMetaTimeSignature && length == 4 && data[1] <= kLargestShift) {
        // The denominator is stored as a power of two, so 06 03 means 6/8.
        OnTimeSignature(data[0], 1 << data[1], data[2], data[3]);
    } else if (type == kMetaKeySignature && length == 2 && static_cast<signed char>(data[0]) >= -7 &&
               static_cast<signed char>(data[0]) <= 7 && data[1] <= 1) {
        // The cast makes flats negative: 0xFD becomes -3.
        OnKeySignature(static_cast<signed char>(data[0]), data[1]);
    } else {
        // Also takes known types whose length or values fail the tests above, so they are not
        // lost.
        OnMetaEvent(type, length, data);
    }
}
