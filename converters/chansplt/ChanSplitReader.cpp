// ChanSplitReader: the tempo track as it comes, the channel tracks aside, and their joining.
#include "converters/chansplt/ChanSplitReader.h"

#include <cstdio>

#include "converters/common/NewOwned.h"

#include "engine/ReaderFlags.h"

namespace {
const char kNoTemporaryFile[] = "cannot create a temporary file";
}

ChanSplitReader::ChanSplitReader(const char* path, MidiWriter& output)
    : MidiReader(path, nullptr, ReadWindowed), output(output)
{
    flags = GenericControllers | GenericMeta | GenericSysex;
}

MidiWriter* ChanSplitReader::Channel(int ch)
{
    std::unique_ptr<ChannelTrack>& track = channelTracks[static_cast<size_t>(ch & 0x0F)];
    usedChannels.set(static_cast<size_t>(ch & 0x0F));
    if (!track)
        track = NewOwned<ChannelTrack>(outputDivision, trackOpen, trackBegan);
    MidiWriter* writer = track ? track->Writer(now) : nullptr;
    if (!writer)
        Error(kNoTemporaryFile);
    return writer;
}

bool ChanSplitReader::JoinChannelTrack(int channel)
{
    std::unique_ptr<ChannelTrack>& track = channelTracks[static_cast<size_t>(channel)];
    bool joined = track && track->JoinInto(output, now);
    track.reset();  // its temporary file goes at once
    return joined;
}

void ChanSplitReader::Error(const char* message)
{
    std::printf("// error: %s\n", message);
    errorReported = true;
    abort = true;
}

void ChanSplitReader::OnHeader(int, int, int division)
{
    output.WriteHeader(1, 0, division);
    outputDivision = division;
}

// A source that says format 0 but holds several tracks is taken as one song in track order: the
// output tracks span them all, so no event lands outside a track chunk.
void ChanSplitReader::OnTrackStart(int number, uint32_t, int)
{
    if (number != 1)
        return;
    output.BeginTrack();
    StepChannelTracks(&MidiWriter::BeginTrack);
    trackOpen = true;
    trackBegan = now;
}

void ChanSplitReader::OnTrackEnd(int number)
{
    if (number < trackCount)
        return;
    output.EndTrack();
    StepChannelTracks(&MidiWriter::EndTrack);
    trackOpen = false;
}

void ChanSplitReader::StepChannelTracks(void (MidiWriter::*step)())
{
    for (std::unique_ptr<ChannelTrack>& track : channelTracks) {
        if (MidiWriter* writer = track ? track->Writer(now) : nullptr)
            (writer->*step)();
    }
}

void ChanSplitReader::OnDeltaTime(uint32_t ticks)
{
    output.AddDelta(ticks);
    now += ticks;
}

void ChanSplitReader::OnMetaInFile(int type, FILE* file, int offset, uint32_t length)
{
    output.WriteMetaFromFile(type, file, offset, length);
}

void ChanSplitReader::OnMetaEvent(int type, uint32_t length, const unsigned char* data)
{
    output.WriteMeta(type, length, data);
}

void ChanSplitReader::OnProgramChange(int ch, int program)
{
    if (MidiWriter* writer = Channel(ch))
        writer->WriteProgramChange(ch, program);
}

void ChanSplitReader::OnController(int ch, int controller, int value)
{
    if (MidiWriter* writer = Channel(ch))
        writer->WriteController(ch, controller, value);
}

void ChanSplitReader::OnNoteOn(int ch, int note, int velocity)
{
    if (MidiWriter* writer = Channel(ch))
        writer->WriteNoteOn(ch, note, velocity);
}

void ChanSplitReader::OnNoteOff(int ch, int note, int velocity)
{
    if (MidiWriter* writer = Channel(ch))
        writer->WriteNoteOff(ch, note, velocity);
}

void ChanSplitReader::OnPitchBend(int ch, int value)
{
    if (MidiWriter* writer = Channel(ch))
        writer->WritePitchBend(ch, value);
}

void ChanSplitReader::OnPolyPressure(int ch, int note, int value)
{
    if (MidiWriter* writer = Channel(ch))
        writer->WritePolyPressure(ch, note, value);
}

void ChanSplitReader::OnChannelPressure(int ch, int value)
{
    if (MidiWriter* writer = Channel(ch))
        writer->WriteChannelPressure(ch, value);
}

void ChanSplitReader::OnSongPosition(int value)
{
    output.WriteSongPosition(value);
}

void ChanSplitReader::OnSongSelect(int song)
{
    output.WriteSongSelect(song);
}

void ChanSplitReader::OnTuneRequest()
{
    output.WriteTuneRequest();
}

void ChanSplitReader::OnClock()
{
    output.WriteClock();
}

void ChanSplitReader::OnStart()
{
    output.WriteStart();
}

void ChanSplitReader::OnContinue()
{
    output.WriteContinue();
}

void ChanSplitReader::OnStop()
{
    output.WriteStop();
}

void ChanSplitReader::OnActiveSensing()
{
    output.WriteActiveSensing();
}

void ChanSplitReader::OnSysexInFile(FILE* file, int offset, uint32_t length)
{
    output.WriteSysexFromFile(file, offset, length);
}

void ChanSplitReader::OnSysex(uint32_t length, const unsigned char* data)
{
    output.WriteSysex(length, data);
}
