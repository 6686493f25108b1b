// The numbers of the Standard MIDI File format, in one place for the reader, the writer, the copier
// and everything above them: chunk tags and sizes, status bytes, meta event types, controller numbers
// and how many data bytes each message carries. Constant expressions only, so they cost nothing.
#pragma once

#include <cstdint>

namespace MidiBytes {

// --- Chunks ---
inline constexpr uint32_t kHeaderTag = 0x4D546864;  // "MThd", read as a big-endian number
inline constexpr uint32_t kTrackTag = 0x4D54726B;   // "MTrk"
inline constexpr int kTagSize = 4;
inline constexpr int kLengthFieldSize = 4;  // the 32-bit chunk length after the tag
inline constexpr int kChunkHeaderSize = kTagSize + kLengthFieldSize;
inline constexpr unsigned kHeaderLength = 6;  // format, track count, division; longer headers occur
inline constexpr int kHeaderChunkSize = kChunkHeaderSize + static_cast<int>(kHeaderLength);
inline constexpr int kTrackCountOffset = kChunkHeaderSize + 2;  // from "MThd", after the format
// The division's top bit: frames per second and ticks per frame instead of ticks per quarter note.
inline constexpr unsigned kSmpteDivision = 0x8000;

// --- Status bytes ---
inline constexpr int kStatusBit = 0x80;    // set in a status byte, clear in a data byte
inline constexpr int kChannelMask = 0x0F;  // a channel message's channel
inline constexpr int kMessageMask = 0xF0;  // a channel message's kind
inline constexpr int kChannels = 16;

// Channel messages, channel 0.
inline constexpr int kNoteOff = 0x80;
inline constexpr int kNoteOn = 0x90;
inline constexpr int kPolyPressure = 0xA0;
inline constexpr int kController = 0xB0;
inline constexpr int kProgramChange = 0xC0;
inline constexpr int kChannelPressure = 0xD0;
inline constexpr int kPitchBend = 0xE0;

// System messages, and the meta event's status in a file.
inline constexpr int kSysex = 0xF0;
inline constexpr int kSongPosition = 0xF2;
inline constexpr int kSongSelect = 0xF3;
inline constexpr int kTuneRequest = 0xF6;
inline constexpr int kSysexEnd = 0xF7;  // ends a body; as a status, a system exclusive continuation
inline constexpr int kClock = 0xF8;
inline constexpr int kStart = 0xFA;
inline constexpr int kContinue = 0xFB;
inline constexpr int kStop = 0xFC;
inline constexpr int kActiveSensing = 0xFE;
inline constexpr int kMeta = 0xFF;

// The status of an event whose first byte is first, after the status running: first when it is a
// status byte, else running. With no branch: running status comes and goes in no order, and a
// guess would make the next event's place wait for this one.
constexpr int EventStatus(int first, int running)
{
    int keepRunning = (first >> 7) - 1;  // all bits set under running status
    return (running & keepRunning) | (first & ~keepRunning);
}
constexpr bool IsChannelStatus(int status)
{
    return status >= kNoteOff && status < kSysex;
}
// Program change and channel pressure carry one data byte, the other channel messages two.
constexpr unsigned ChannelDataBytes(int status)
{
    return (status & 0xE0) == kProgramChange ? 1 : 2;
}
// A channel status whose message has two data bytes.
constexpr bool HasTwoDataBytes(int status)
{
    return IsChannelStatus(status) && ChannelDataBytes(status) == 2;
}
// The data bytes of a system common or real-time message; -1 for system exclusive, meta events and
// the undefined statuses.
constexpr int SystemDataBytes(int status)
{
    switch (status) {
    case kSongPosition:
        return 2;
    case kSongSelect:
        return 1;
    case kTuneRequest:
    case kClock:
    case kStart:
    case kContinue:
    case kStop:
    case kActiveSensing:
        return 0;
    default:
        return -1;
    }
}

// --- Meta event types ---
inline constexpr int kMetaSequenceNumber = 0x00;
inline constexpr int kMetaText = 0x01;  // the first of the text types
inline constexpr int kMetaCopyright = 0x02;
inline constexpr int kMetaTrackName = 0x03;
inline constexpr int kMetaInstrument = 0x04;
inline constexpr int kMetaLyric = 0x05;
inline constexpr int kMetaMarker = 0x06;
inline constexpr int kMetaCuePoint = 0x07;
inline constexpr int kMetaLastText = 0x0F;  // the last of the text types
inline constexpr int kMetaChannelPrefix = 0x20;
inline constexpr int kMetaPortPrefix = 0x21;
inline constexpr int kMetaEndOfTrack = 0x2F;
inline constexpr int kMetaTempo = 0x51;
inline constexpr int kMetaSmpteOffset = 0x54;
inline constexpr int kMetaTimeSignature = 0x58;
inline constexpr int kMetaKeySignature = 0x59;

// --- Controller numbers (of control change messages) ---
inline constexpr int kCcBankSelect = 0;
inline constexpr int kCcModulation = 1;
inline constexpr int kCcBreath = 2;
inline constexpr int kCcFootController = 4;
inline constexpr int kCcPortamentoTime = 5;
inline constexpr int kCcDataEntry = 6;
inline constexpr int kCcVolume = 7;
inline constexpr int kCcPan = 10;
inline constexpr int kCcExpression = 11;
inline constexpr int kCcBankSelectLsb = 32;
inline constexpr int kCcSustain = 64;
inline constexpr int kCcReverb = 91;
inline constexpr int kCcChorus = 93;
inline constexpr int kCcDataIncrement = 96;
inline constexpr int kCcDataDecrement = 97;
inline constexpr int kCcRpnLsb = 100;
inline constexpr int kCcRpnMsb = 101;

}  // namespace MidiBytes
