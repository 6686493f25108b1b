// MidiReader: decoding one event (running status, channel, system, system exclusive and meta events)
// and delivering it through the callback that the flags choose.
#include "MidiReader.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "ResetMessages.h"

namespace {
const char kInvalidNote[] = "invalid note value used";
const char kInvalidVelocity[] = "invalid note velocity used";
const char kInvalidControlValue[] = "invalid control value used";
const char kInvalidProgram[] = "invalid program used";
const char kSysexEndMissing[] = "end of sysex not found";

constexpr int kRpnMsb = 101;
constexpr int kEndOfTrack = 0x2F;
constexpr int kTempoMeta = 0x51;
constexpr unsigned kPitchBendRangeTail = 8;
constexpr int kLargestShift = 30;  // 2 to this power is the largest denominator an int holds

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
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

const char* TextName(int type)
{
    static const char* const names[] = {"text", "copyright", "trackname", "instrument", "lyric", "marker", "cuepoint"};
    return type >= 1 && type <= 7 ? names[type - 1] : nullptr;
}
}  // namespace

// Only note-off and note-on come here: bit 4 tells them apart.
inline void MidiReader::DeliverNote(int status, const unsigned char* data)
{
    if ((status & 0x10) && data[1] != 0)
        OnNoteOn(status & 0x0F, data[0], data[1]);
    else
        OnNoteOff(status & 0x0F, data[0], data[1]);
}

// Decoded notes with sound data bytes, most of a file, take the short way: no value but the reader
// itself lives across a call.
inline int MidiReader::ReadChannelMessage(int status, const unsigned char* data)
{
    int statusBytes = static_cast<int>(data - Cursor());
    bool decodedNote = (status & 0xE0) == 0x80 && !(flags & RawNotes);
    if (decodedNote && !((data[0] | data[1]) & 0x80)) {
        position += statusBytes + 2;
        runningStatus = status;
        DeliverNote(status, data);
    } else {
        position += statusBytes + static_cast<int>(ChannelDataBytes(status));
        DeliverChannelMessage(status, data);
    }
    return position - eventStart;
}

int MidiReader::ReadEvent(int trackEnd)
{
    if (abort)
        return 0;
    eventStart = position;

    // Most events are channel messages lying inside the window: decode them straight from it. Running
    // status or not is a branch, so that the next position need not wait for the byte to be loaded.
    if (WindowHolds(3)) {
        const unsigned char* bytes = Cursor();
        if (bytes[0] < 0x80 && IsChannelStatus(runningStatus))
            return ReadChannelMessage(runningStatus, bytes);
        if (IsChannelStatus(bytes[0]))
            return ReadChannelMessage(bytes[0], bytes + 1);
    }
    return ReadOtherEvent(trackEnd);
}

// Near the window's end, or not a channel message.
int MidiReader::ReadOtherEvent(int trackEnd)
{
    int status;
    const unsigned char* next = PeekBytes(1);
    if (next && *next < 0x80 && runningStatus >= 0) {
        status = runningStatus;
    } else {
        status = ReadByte();
        if (status < 0)
            return 0;
    }

    bool ok;
    if (status < 0x80) {
        Error(Format("illegal midi command %02X", status).c_str());
        ok = false;
    } else if (status < 0xF0) {
        const unsigned char* data = Get(ChannelDataBytes(status));
        ok = data != nullptr;
        if (ok)
            DeliverChannelMessage(status, data);
    } else if (status == 0xF0 || status == 0xF7) {
        ok = ReadSysex(trackEnd);
    } else if (status == 0xFF) {
        ok = ReadMeta(trackEnd);
    } else {
        ok = ReadSystemMessage(status);
    }
    return ok ? position - eventStart : 0;
}

// The data bytes have been consumed. Each delivery is the last call, so the common path stays short.
void MidiReader::DeliverChannelMessage(int status, const unsigned char* data)
{
    bool twoBytes = ChannelDataBytes(status) == 2;
    if ((data[0] | (twoBytes ? data[1] : 0)) & 0x80)
        WarnAboutDataBytes(status, data);  // before any raw delivery
    runningStatus = status;
    int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        if (flags & RawNotes)
            OnRawEvent(status, 2, data);
        else
            DeliverNote(status, data);
        return;
    case 0xA0:
        if (flags & RawPolyPressure)
            OnRawEvent(status, 2, data);
        else
            OnPolyPressure(channel, data[0], data[1]);
        return;
    case 0xB0:
        if (flags & RawControllers)
            OnRawEvent(status, 2, data);
        else if (flags & GenericControllers)
            OnController(channel, data[0], data[1]);
        else
            DeliverController(status, data[0], data[1]);
        return;
    case 0xC0:
        if (flags & RawProgramChange)
            OnRawEvent(status, 1, data);
        else
            OnProgramChange(channel, data[0]);
        return;
    case 0xD0:
        if (flags & RawChannelPressure)
            OnRawEvent(status, 1, data);
        else
            OnChannelPressure(channel, data[0]);
        return;
    default:
        if (flags & RawPitchBend)
            OnRawEvent(status, 2, data);
        else
            OnPitchBend(channel, data[1] * 128 + data[0]);
        return;
    }
}

void MidiReader::WarnAboutDataBytes(int status, const unsigned char* data)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        if (data[0] >= 0x80)
            Warning(kInvalidNote);
        if (data[1] >= 0x80)
            Warning(kInvalidVelocity);
        break;
    case 0xB0:
        if (data[1] >= 0x80)
            Warning(kInvalidControlValue);
        break;
    case 0xC0:
        if (data[0] >= 0x80)
            Warning(kInvalidProgram);
        break;
    default:
        break;  // pressure and pitch bend data are passed as read
    }
}

void MidiReader::DeliverController(int status, int controller, int value)
{
    int channel = status & 0x0F;
    switch (controller) {
    case 0: OnBankSelect(channel, value); break;
    case 1: OnModulation(channel, value); break;
    case 2: OnBreath(channel, value); break;
    case 4: OnFootController(channel, value); break;
    case 5: OnPortamentoTime(channel, value); break;
    case 6: OnDataEntry(channel, value); break;
    case 7: OnVolume(channel, value); break;
    case 10: OnPan(channel, value); break;
    case 11: OnExpression(channel, value); break;
    case 32: OnBankSelectLsb(channel, value); break;
    case 64: OnSustain(channel, value); break;
    case 91: OnReverb(channel, value); break;
    case 93: OnChorus(channel, value); break;
    case 96: OnDataIncrement(channel, value); break;
    case 97: OnDataDecrement(channel, value); break;
    case 100: OnRpnLsb(channel, value); break;
    case kRpnMsb: {
        // RPN 0/0 followed at zero deltas by its LSB and data entry, each with its own status byte.
        const unsigned char* tail = value == 0 ? PeekBytes(kPitchBendRangeTail) : nullptr;
        if (tail && tail[0] == 0 && tail[1] == status && tail[2] == 100 && tail[3] == 0 && tail[4] == 0 &&
            tail[5] == status && tail[6] == 6) {
            int semitones = tail[7];
            Get(kPitchBendRangeTail);
            OnPitchBendRange(channel, semitones);
        } else {
            OnRpnMsb(channel, value);
        }
        break;
    }
    default: OnController(channel, controller, value); break;
    }
}

bool MidiReader::ReadSystemMessage(int status)
{
    unsigned count;
    switch (status) {
    case 0xF2: count = 2; break;
    case 0xF3: count = 1; break;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE: count = 0; break;
    default:
        Error(Format("unexpected command byte %02X", status).c_str());
        return false;
    }
    const unsigned char* data = nullptr;
    if (count > 0 && !(data = Get(count)))
        return false;
    if (flags & RawSystem) {
        OnRawEvent(status, count, data);
        return true;
    }
    switch (status) {
    case 0xF2: OnSongPosition(data[0] + data[1] * 128); break;
    case 0xF3: OnSongSelect(data[0]); break;
    case 0xF6: OnTuneRequest(); break;
    case 0xF8: OnClock(); break;
    case 0xFA: OnStart(); break;
    case 0xFB: OnContinue(); break;
    case 0xFC: OnStop(); break;
    default: OnActiveSensing(); break;
    }
    return true;
}

bool MidiReader::ReadSysex(int trackEnd)
{
    unsigned left = position < trackEnd ? static_cast<unsigned>(trackEnd - position) : 0;
    unsigned length = ReadSysexLength(left);
    if (length == 0) {
        Error(kSysexEndMissing);
        return false;
    }
    int start = position;
    if (length < Available(start)) {
        const unsigned char* body = Get(length);
        if (!body)
            return false;
        DeliverSysex(length, body);
    } else {
        Skip(static_cast<int>(length));
        if (flags & RawSystem)
            OnLongEventInFile(0xF0, File(), start, length);
        else
            OnSysexInFile(File(), start, length);
    }
    return true;
}

void MidiReader::DeliverSysex(unsigned length, const unsigned char* body)
{
    if (flags & GenericSysex) {
        if (flags & RawSystem)
            OnRawEvent(0xF0, length, body);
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

bool MidiReader::MatchSysex(const unsigned char* signature, const unsigned char* body, unsigned length)
{
    if (signature[0] == 0xF0)
        ++signature;
    for (unsigned index = 0;; ++index) {
        if (index >= length)
            return false;
        unsigned char expected = signature[index];
        bool equal = index == 1 && expected == 0x10 ? (body[index] & 0xF0) == 0x10 : body[index] == expected;
        if (!equal)
            return false;
        if (expected == 0xF7)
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
        int typeOffset = dataStart - varLenSize - 1;
        unsigned total = 1 + varLenSize + length;
        position = typeOffset;
        if (total <= Available(typeOffset)) {
            if (const unsigned char* event = Get(total))
                OnRawEvent(0xFF, total, event);
        } else {
            OnLongEventInFile(0xFF, File(), typeOffset, total);
        }
    } else if ((flags & GenericMeta) && type != kEndOfTrack) {
        if (length < Available(dataStart)) {
            if (const unsigned char* data = Get(length))
                OnMetaEvent(type, length, data);
        } else {
            OnMetaInFile(type, File(), dataStart, length);
        }
    } else if (length > Available(dataStart)) {
        OnMetaInFile(type, File(), dataStart, length);
    } else {
        DeliverMeta(type, length, Get(length), trackEnd - dataStart);
    }
    position = OffsetAfter(dataStart, length);
    return true;
}

void MidiReader::DeliverMeta(int type, unsigned length, const unsigned char* data, long trackLeft)
{
    if (length > 0 && !data)
        return;
    if (type >= 0x01 && type <= 0x0F) {
        OnTextEvent(type, length, TextName(type), data);
    } else if (type == 0x00 && length == 2) {
        OnSequenceNumber(data[0] * 256 + data[1]);
    } else if (type == 0x20 && length == 1) {
        OnChannelPrefix(data[0]);
    } else if (type == 0x21 && length == 1) {
        OnPortPrefix(data[0]);
    } else if (type == kEndOfTrack) {
        if (trackLeft > 0)
            Warning(Format("%ld bytes garbage at end of track %d", trackLeft, trackNumber).c_str());
        OnEndOfTrack();
    } else if (type == kTempoMeta && length >= 3) {
        tempo = unsigned{data[0]} << 16 | unsigned{data[1]} << 8 | data[2];
        OnTempo(tempo);
    } else if (type == 0x54 && length == 5) {
        OnSmpteOffset(data[0] >> 5, data[0] & 0x1F, data[1], data[2], data[3], data[4]);
    } else if (type == 0x58 && length == 4 && data[1] <= kLargestShift) {
        OnTimeSignature(data[0], 1 << data[1], data[2], data[3]);
    } else if (type == 0x59 && length == 2 && static_cast<signed char>(data[0]) >= -7 &&
               static_cast<signed char>(data[0]) <= 7 && data[1] <= 1) {
        OnKeySignature(static_cast<signed char>(data[0]), data[1]);
    } else {
        OnMetaEvent(type, length, data);
    }
}
