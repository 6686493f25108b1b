// MidiCopier: each reader callback mapped onto the writer operation that writes the same event again.
#include "engine/MidiCopier.h"

#include "engine/MidiBytes.h"

using namespace MidiBytes;

// The base starts with no file, and the real open happens in the body, once the channel map, which
// has no initializer of its own, holds the identity mapping.
MidiCopier::MidiCopier(const char* path, FILE* file) : MidiReader(nullptr, nullptr, ReadWindowed)
{
    for (int channel = 0; channel < kChannels; ++channel)
        channelMap[channel] = channel;
    // The qualified name runs this class's Open, never a subclass override, whose members are not
    // yet constructed.
    MidiCopier::Open(path, file, ReadWindowed);
}

bool MidiCopier::Open(const char* path, FILE* file, int mode)
{
    // Every reopening detaches the writer, so SetWriter must follow each Open; without it the next
    // reading copies nothing. The channel map is kept.
    writer = nullptr;
    return MidiReader::Open(path, file, mode);
}

void MidiCopier::OnHeader(int format, int, int division)
{
    if (!writer)
        return;
    writer->WriteHeader(format, 0, division);
    // chunkLength is the source's claimed header size; only a header longer than the standard
    // fields has a tail to copy.
    if (chunkLength > kHeaderLength)
        CopyExtraHeaderBytes();
}

// The reader stands right after the division; it seeks past the whole chunk by itself afterwards.
void MidiCopier::CopyExtraHeaderBytes()
{
    // Counts the header data bytes written so far, starting with the standard fields that
    // WriteHeader has already put out.
    unsigned length = kHeaderLength;
    // A header that claims more bytes than the file holds keeps what there is.
    while (length < chunkLength) {
        int byte = ReadByte();
        if (byte < 0)
            break;
        writer->WriteByte(byte);
        ++length;
    }
    int end = writer->position;
    // Steps back over the header data and the length field itself. With 8 data bytes and end at
    // 16, the 4-byte field is at 16 - 8 - 4 = 4, right after "MThd".
    writer->Seek(end - static_cast<int>(length) - kLengthFieldSize);
    // Stores the count really copied: a header claiming 10 bytes in a file that ends after 8 gets
    // length 8.
    writer->Write32(length);
    // Without this return to the end, the first track would overwrite the header.
    writer->Seek(end);
}

// The source length is ignored, since dropped events can make the copied track shorter.
void MidiCopier::OnTrackStart(int, unsigned, int)
{
    if (writer)
        writer->BeginTrack();
}

void MidiCopier::OnTrackEnd(int)
{
    if (writer)
        writer->EndTrack();
}

void MidiCopier::OnLongEventInFile(int status, FILE* file, int offset, unsigned length)
{
    if (writer)
        writer->WriteLongEventFromFile(status, file, offset, length);
}

// The status goes out unchanged: raw events bypass Target, so the channel map does not affect
// them.
void MidiCopier::OnRawEvent(int status, unsigned length, const unsigned char* data)
{
    if (writer)
        writer->WriteRawEvent(status, length, data);
}

void MidiCopier::OnMetaInFile(int type, FILE* file, int offset, unsigned length)
{
    if (writer)
        writer->WriteMetaFromFile(type, file, offset, length);
}

void MidiCopier::OnMetaEvent(int type, unsigned length, const unsigned char* data)
{
    if (writer)
        writer->WriteMeta(type, length, data);
}

void MidiCopier::OnTextEvent(int type, unsigned length, const char*, const unsigned char* data)
{
    if (writer)
        writer->WriteText(type, length, data);
}

void MidiCopier::OnChannelPrefix(int channel)
{
    // Target also covers a missing writer by returning -1, so the check below is enough. If
    // channelMap[3] is 9, prefix 3 becomes 9; if it is -1, the prefix is dropped.
    int target = Target(channel);
    if (target >= 0)
        writer->WriteChannelPrefix(target);
}

void MidiCopier::OnPortPrefix(int port)
{
    if (writer)
        writer->WritePortPrefix(port);
}

void MidiCopier::OnSequenceNumber(int number)
{
    if (writer)
        writer->WriteSequenceNumber(number);
}

void MidiCopier::OnSmpteOffset(int rate, int hours, int minutes, int seconds, int frames, int subframes)
{
    if (writer)
        writer->WriteSmpteOffset(rate, hours, minutes, seconds, frames, subframes);
}

void MidiCopier::OnTimeSignature(int numerator, int denominator, int clocksPerClick, int thirtySecondsPerQuarter)
{
    if (writer)
        writer->WriteTimeSignature(numerator, denominator, clocksPerClick, thirtySecondsPerQuarter);
}

void MidiCopier::OnTempo(unsigned microsecondsPerQuarter)
{
    if (writer)
        writer->WriteTempo(microsecondsPerQuarter);
}

void MidiCopier::OnKeySignature(int sf, int mi)
{
    if (writer)
        writer->WriteKeySignature(sf, mi);
}

void MidiCopier::OnSongPosition(int value)
{
    if (writer)
        writer->WriteSongPosition(value);
}

void MidiCopier::OnSongSelect(int song)
{
    if (writer)
        writer->WriteSongSelect(song);
}

void MidiCopier::OnTuneRequest()
{
    if (writer)
        writer->WriteTuneRequest();
}

void MidiCopier::OnClock()
{
    if (writer)
        writer->WriteClock();
}

void MidiCopier::OnStart()
{
    if (writer)
        writer->WriteStart();
}

void MidiCopier::OnContinue()
{
    if (writer)
        writer->WriteContinue();
}

void MidiCopier::OnStop()
{
    if (writer)
        writer->WriteStop();
}

void MidiCopier::OnActiveSensing()
{
    if (writer)
        writer->WriteActiveSensing();
}

void MidiCopier::OnSysexInFile(FILE* file, int offset, unsigned length)
{
    if (writer)
        writer->WriteSysexFromFile(file, offset, length);
}

// Recognised resets do not arrive here, so the four reset callbacks below must write their own
// messages.
void MidiCopier::OnSysex(unsigned length, const unsigned char* data)
{
    if (writer)
        writer->WriteSysex(length, data);
}

void MidiCopier::OnXgReset()
{
    if (writer)
        writer->WriteXgReset();
}

void MidiCopier::OnGmReset()
{
    if (writer)
        writer->WriteGmReset();
}

void MidiCopier::OnGsReset()
{
    if (writer)
        writer->WriteGsReset();
}

void MidiCopier::OnGsExit()
{
    if (writer)
        writer->WriteGsExit();
}
