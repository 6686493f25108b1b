// ChanSplitReader: the tempo pass and the channel passes of chansplt.
#include "ChanSplitReader.h"

#include <cstdio>

#include "ReaderFlags.h"

ChanSplitReader::ChanSplitReader(const char* path, int channel)
    : MidiReader(path, nullptr, ReadWindowed), channel(channel)
{
    flags = GenericControllers | GenericMeta | GenericSysex;
}

bool ChanSplitReader::Writes(int ch)
{
    if (IsTempoPass())
        usedChannels.set(static_cast<size_t>(ch & 0x0F));
    return ch == channel;
}

void ChanSplitReader::Error(const char* message)
{
    std::printf("// error: %s\n", message);
    errorReported = true;
    abort = true;
}

void ChanSplitReader::OnHeader(int, int, int division)
{
    if (IsTempoPass())
        writer->WriteHeader(1, 0, division);
}

// A source that says format 0 but holds several tracks is taken as one song in track order: the
// output track spans them all, so no event lands outside a track chunk.
void ChanSplitReader::OnTrackStart(int number, uint32_t, int)
{
    if (number == 1)
        writer->BeginTrack();
}

void ChanSplitReader::OnTrackEnd(int number)
{
    if (number >= trackCount)
        writer->EndTrack();
}

void ChanSplitReader::OnDeltaTime(uint32_t ticks)
{
    writer->AddDelta(ticks);
}

void ChanSplitReader::OnMetaInFile(int type, FILE* file, int offset, uint32_t length)
{
    if (IsTempoPass())
        writer->WriteMetaFromFile(type, file, offset, length);
}

void ChanSplitReader::OnMetaEvent(int type, uint32_t length, const unsigned char* data)
{
    if (IsTempoPass())
        writer->WriteMeta(type, length, data);
}

void ChanSplitReader::OnProgramChange(int ch, int program)
{
    if (Writes(ch))
        writer->WriteProgramChange(ch, program);
}

void ChanSplitReader::OnController(int ch, int controller, int value)
{
    if (Writes(ch))
        writer->WriteController(ch, controller, value);
}

void ChanSplitReader::OnNoteOn(int ch, int note, int velocity)
{
    if (Writes(ch))
        writer->WriteNoteOn(ch, note, velocity);
}

void ChanSplitReader::OnNoteOff(int ch, int note, int velocity)
{
    if (Writes(ch))
        writer->WriteNoteOff(ch, note, velocity);
}

void ChanSplitReader::OnPitchBend(int ch, int value)
{
    if (Writes(ch))
        writer->WritePitchBend(ch, value);
}

void ChanSplitReader::OnPolyPressure(int ch, int note, int value)
{
    if (Writes(ch))
        writer->WritePolyPressure(ch, note, value);
}

void ChanSplitReader::OnChannelPressure(int ch, int value)
{
    if (Writes(ch))
        writer->WriteChannelPressure(ch, value);
}

void ChanSplitReader::OnSongPosition(int value)
{
    if (IsTempoPass())
        writer->WriteSongPosition(value);
}

void ChanSplitReader::OnSongSelect(int song)
{
    if (IsTempoPass())
        writer->WriteSongSelect(song);
}

void ChanSplitReader::OnTuneRequest()
{
    if (IsTempoPass())
        writer->WriteTuneRequest();
}

void ChanSplitReader::OnClock()
{
    if (IsTempoPass())
        writer->WriteClock();
}

void ChanSplitReader::OnStart()
{
    if (IsTempoPass())
        writer->WriteStart();
}

void ChanSplitReader::OnContinue()
{
    if (IsTempoPass())
        writer->WriteContinue();
}

void ChanSplitReader::OnStop()
{
    if (IsTempoPass())
        writer->WriteStop();
}

void ChanSplitReader::OnActiveSensing()
{
    if (IsTempoPass())
        writer->WriteActiveSensing();
}

void ChanSplitReader::OnSysexInFile(FILE* file, int offset, uint32_t length)
{
    if (IsTempoPass())
        writer->WriteSysexFromFile(file, offset, length);
}

void ChanSplitReader::OnSysex(uint32_t length, const unsigned char* data)
{
    if (IsTempoPass())
        writer->WriteSysex(length, data);
}
