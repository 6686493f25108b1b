// ChanSplitReader: the tempo track as it comes, the channel tracks aside, and their joining.
#include "converters/chansplt/ChanSplitReader.h"

#include <cstdio>

#include "converters/common/NewOwned.h"

#include "engine/ReaderFlags.h"

namespace {
const char kNoTemporaryFile[] = "cannot create a temporary file";
}

// Handle() is called while the bases are being built, so the base that supplies it has to be
// constructed before MidiReader.
ChanSplitReader::ChanSplitReader(const char* path, MidiWriter& output, bool quickRuns)
    : BufferedSource(path), MidiReader(path, Handle(), ReadWindowed), m_output(output), m_quickRuns(quickRuns)
{
    // Asks for controllers, metas and sysexes in generic form, so that one callback for each kind
    // can copy them without interpreting them.
    flags = GenericControllers | GenericMeta | GenericSysex;
}

// Most messages find their channel's track made: that way stays short, so that it inlines.
inline MidiWriter* ChanSplitReader::Channel(int ch)
{
    // The mask keeps the index within the 16 slots. Writer is given the current time because a
    // channel's track hears nothing of the deltas that pass between its own events.
    ChannelTrack* track = m_channelTracks[static_cast<size_t>(ch & 0x0F)].get();
    MidiWriter* writer = track ? track->Writer(m_now) : FirstMessageOf(ch);
    // Error sets abort, and the callback that asked drops its message on the null result.
    if (!writer)
        Error(kNoTemporaryFile);
    return writer;
}

MidiWriter* ChanSplitReader::FirstMessageOf(int ch)
{
    std::unique_ptr<ChannelTrack>& track = m_channelTracks[static_cast<size_t>(ch & 0x0F)];
    // chansplt joins just the channels marked here, so a channel without messages gets no track in
    // the output.
    usedChannels.set(static_cast<size_t>(ch & 0x0F));
    // A channel first heard in mid-song was not there for OnTrackStart's BeginTrack, so its track
    // is told whether the chunk is open and at which tick it began.
    track = NewOwned<ChannelTrack>(m_outputDivision, m_trackOpen, m_trackBegan, m_closer);
    return track ? track->Writer(m_now) : nullptr;
}

// Call it after ReadFile, when m_now is the end of the whole source. It works once per channel:
// the slot is emptied, so a second call returns false, as does a channel that was never used.
bool ChanSplitReader::JoinChannelTrack(int channel)
{
    std::unique_ptr<ChannelTrack>& track = m_channelTracks[static_cast<size_t>(channel)];
    bool joined = track && track->JoinInto(m_output, m_now);
    track.reset();  // its temporary file goes at once
    return joined;
}

void ChanSplitReader::Error(const char* message)
{
    std::printf("// error: %s\n", message);
    // abort stops the reading, while errorReported tells chansplt to skip the joins and leave the
    // output uncommitted.
    errorReported = true;
    abort = true;
}

void ChanSplitReader::OnHeader(int, int, int division)
{
    // The track count is not known yet, so 0 stands in until the writer patches it. The division
    // is kept for the channel tracks, which are made later.
    m_output.WriteHeader(1, 0, division);
    m_outputDivision = division;
}

// A source that says format 0 but holds several tracks is taken as one song in track order: the
// output tracks span them all, so no event lands outside a track chunk.
void ChanSplitReader::OnTrackStart(int number, uint32_t, int)
{
    if (number != 1)
        return;
    m_output.BeginTrack();
    StepChannelTracks(&MidiWriter::BeginTrack);
    m_trackOpen = true;
    m_trackBegan = m_now;
}

void ChanSplitReader::OnTrackEnd(int number)
{
    // With three source tracks, the ends of tracks 1 and 2 are passed over and the end of track 3
    // closes the output tracks.
    if (number < trackCount)
        return;
    m_output.EndTrack();
    StepChannelTracks(&MidiWriter::EndTrack);
    m_trackOpen = false;
}

// Begin and end share this loop through the member pointer. Channels without a track or a writer
// are passed over without a report.
void ChanSplitReader::StepChannelTracks(void (MidiWriter::*step)())
{
    for (std::unique_ptr<ChannelTrack>& track : m_channelTracks) {
        if (MidiWriter* writer = track ? track->Writer(m_now) : nullptr)
            (writer->*step)();
    }
}

// Each delta counts for the tempo track even when its event goes to a channel's track; otherwise
// later tempo changes would come too early. m_now is the sum over all source tracks and does not
// restart: deltas of 96 and 48 make 144.
void ChanSplitReader::OnDeltaTime(uint32_t ticks)
{
    m_output.AddDelta(ticks);
    m_now += ticks;
}

// The data is named by its place in the source file and not held in memory, so file must still be
// open during the call.
void ChanSplitReader::OnMetaInFile(int type, FILE* file, int offset, uint32_t length)
{
    m_output.WriteMetaFromFile(type, file, offset, length);
}

// Metas belong to no channel, so they all go to the tempo track, track names and lyrics included.
void ChanSplitReader::OnMetaEvent(int type, uint32_t length, const unsigned char* data)
{
    m_output.WriteMeta(type, length, data);
}

// This and the other channel callbacks write to the channel's own track; a null writer has been
// reported by Channel already.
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

// System messages carry no channel number, so from here on everything goes to the tempo track at
// its original time.
void ChanSplitReader::OnSongPosition(int value)
{
    m_output.WriteSongPosition(value);
}

void ChanSplitReader::OnSongSelect(int song)
{
    m_output.WriteSongSelect(song);
}

void ChanSplitReader::OnTuneRequest()
{
    m_output.WriteTuneRequest();
}

void ChanSplitReader::OnClock()
{
    m_output.WriteClock();
}

void ChanSplitReader::OnStart()
{
    m_output.WriteStart();
}

void ChanSplitReader::OnContinue()
{
    m_output.WriteContinue();
}

void ChanSplitReader::OnStop()
{
    m_output.WriteStop();
}

void ChanSplitReader::OnActiveSensing()
{
    m_output.WriteActiveSensing();
}

void ChanSplitReader::OnSysexInFile(FILE* file, int offset, uint32_t length)
{
    m_output.WriteSysexFromFile(file, offset, length);
}

void ChanSplitReader::OnSysex(uint32_t length, const unsigned char* data)
{
    m_output.WriteSysex(length, data);
}
