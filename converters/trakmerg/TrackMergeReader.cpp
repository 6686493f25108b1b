// TrackMergeReader: one track's events into the merged output, and the records of what was set.
#include "converters/trakmerg/TrackMergeReader.h"

#include "converters/trakmerg/TrackMergeState.h"
#include "engine/MidiBytes.h"
#include "engine/MidiWriter.h"

namespace {

// A value the track never set asks for nothing. With controller 7 at 100 in the track, a channel
// at 64 or still at kNotSet needs a refresh, and one at 100 does not.
bool NeedsRefresh(int32_t trackValue, int32_t channelValue)
{
    return trackValue != ChannelState::kNotSet && trackValue != channelValue;
}

}  // namespace

// BufferedSource is the first base, so its own handle exists by the time Handle() is passed to
// MidiReader; a given file leaves it without a path. exact is read once here, so it must be set
// before any reader is made.
TrackMergeReader::TrackMergeReader(const char* sourcePath, FILE* file, int number, size_t bufferSize)
    : BufferedSource(file ? nullptr : sourcePath, bufferSize),
      MidiReader(sourcePath, file ? file : Handle(), ReadWindowed),
      m_keepsRecords(mergeState.exact)
{
    flags = GenericControllers | GenericMeta | GenericSysex;
    trackNumber = number;
}

// abort is set either way, so the caller's check stops the track; m_stopped is set only when
// nothing was printed.
void TrackMergeReader::Error(const char* message)
{
    if (m_quiet)
        m_stopped = true;
    else
        std::printf("error: %s\n", message);
    abort = true;
}

void TrackMergeReader::Warning(const char* message)
{
    // A printed warning lets reading go on. A quiet one must stop it, or the message would be lost
    // without a trace.
    if (!m_quiet) {
        MidiReader::Warning(message);
        return;
    }
    m_stopped = true;
    abort = true;
}

void TrackMergeReader::WriteTo(MidiWriter& output, bool quiet)
{
    m_output = &output;
    m_writes = true;
    m_quiet = quiet;
}

// Only the reading position moves. runningStatus has to come along because the next event may omit
// its status byte; trackState and the in-step marks stay as they were.
void TrackMergeReader::StandAt(const Place& place)
{
    Seek(place.position);
    runningStatus = place.runningStatus;
    eventStart = place.eventStart;
    varLenSize = place.varLenSize;
}

void TrackMergeReader::WriteNothing()
{
    m_quiet = true;
    m_writes = false;
}

MidiWriter* TrackMergeReader::Output()
{
    // Tested before m_output, so WriteNothing also silences a reader that was given a writer. The
    // fallback is looked up at each call because the readers are made before mergeState.writer.
    if (!m_writes)
        return nullptr;
    return m_output ? m_output : mergeState.writer.get();
}

void TrackMergeReader::OnMetaInFile(int type, FILE* file, int offset, unsigned length)
{
    if (MidiWriter* output = Output())
        output->WriteMetaFromFile(type, file, offset, length);
}

void TrackMergeReader::OnMetaEvent(int type, unsigned length, const unsigned char* data)
{
    MidiWriter* output = Output();
    // An end of track passed on here would close the single output track while other tracks still
    // have events.
    if (output && type != MidiBytes::kMetaEndOfTrack)
        output->WriteMeta(type, length, data);
}

void TrackMergeReader::OnProgramChange(int channel, int program)
{
    if (MidiWriter* output = Output())
        output->WriteProgramChange(channel, program);
    if (!m_keepsRecords)
        return;
    // Both records are updated even when Output() is null, and Recorded follows the change so that
    // the channel's count covers it.
    channelStates[channel].program = trackState.program = program;
    Recorded(channel);
}

void TrackMergeReader::OnController(int channel, int controller, int value)
{
    if (MidiWriter* output = Output())
        output->WriteController(channel, controller, value);
    // Controller numbers come as read, up to 255; only 0 to 127 have a record.
    if (m_keepsRecords && controller < ChannelState::kNumbers) {
        channelStates[channel].controllers[controller] = trackState.controllers[controller] = value;
        // Refresh walks only the numbers added here, so a controller recorded without this would
        // never be re-sent.
        m_setControllers.Add(controller);
        Recorded(channel);
    }
}

void TrackMergeReader::OnNoteOn(int channel, int note, int velocity)
{
    // The refresh writes first, so that the note sounds with this track's values.
    if (mergeState.exact)
        Refresh(channel);
    if (MidiWriter* output = Output())
        output->WriteNoteOn(channel, note, velocity);
}

void TrackMergeReader::OnNoteOff(int channel, int note, int velocity)
{
    if (MidiWriter* output = Output())
        output->WriteNoteOff(channel, note, velocity);
}

void TrackMergeReader::OnPitchBend(int channel, int value)
{
    if (MidiWriter* output = Output())
        output->WritePitchBend(channel, value);
    if (!m_keepsRecords)
        return;
    channelStates[channel].pitchBend = trackState.pitchBend = value;
    Recorded(channel);
}

void TrackMergeReader::OnPolyPressure(int channel, int note, int value)
{
    if (MidiWriter* output = Output())
        output->WritePolyPressure(channel, note, value);
    // A note number past the record is still written above, but must not index the arrays.
    if (m_keepsRecords && note < ChannelState::kNumbers) {
        channelStates[channel].polyPressure[note] = trackState.polyPressure[note] = value;
        m_setPolyPressures.Add(note);
        Recorded(channel);
    }
}

void TrackMergeReader::OnChannelPressure(int channel, int value)
{
    if (MidiWriter* output = Output())
        output->WriteChannelPressure(channel, value);
    if (!m_keepsRecords)
        return;
    channelStates[channel].channelPressure = trackState.channelPressure = value;
    Recorded(channel);
}

// This and the system messages below belong to no channel, so they touch no record.
void TrackMergeReader::OnSongPosition(int value)
{
    if (MidiWriter* output = Output())
        output->WriteSongPosition(value);
}

void TrackMergeReader::OnSongSelect(int song)
{
    if (MidiWriter* output = Output())
        output->WriteSongSelect(song);
}

void TrackMergeReader::OnTuneRequest()
{
    if (MidiWriter* output = Output())
        output->WriteTuneRequest();
}

void TrackMergeReader::OnClock()
{
    if (MidiWriter* output = Output())
        output->WriteClock();
}

void TrackMergeReader::OnStart()
{
    if (MidiWriter* output = Output())
        output->WriteStart();
}

void TrackMergeReader::OnContinue()
{
    if (MidiWriter* output = Output())
        output->WriteContinue();
}

void TrackMergeReader::OnStop()
{
    if (MidiWriter* output = Output())
        output->WriteStop();
}

void TrackMergeReader::OnActiveSensing()
{
    if (MidiWriter* output = Output())
        output->WriteActiveSensing();
}

void TrackMergeReader::OnSysexInFile(FILE* file, int offset, unsigned length)
{
    if (MidiWriter* output = Output())
        output->WriteSysexFromFile(file, offset, length);
}

void TrackMergeReader::OnSysex(unsigned length, const unsigned char* data)
{
    if (MidiWriter* output = Output())
        output->WriteSysex(length, data);
}

// This track has set a value on channel, in both records. Where the two were in step they stay so;
// the records of any other channel are no longer known to match this track's.
void TrackMergeReader::Recorded(int channel)
{
    // A reference, so the increment below changes the shared count; the comparison must come
    // before it. In step at 7 with the count at 7, both become 8. Had another track already raised
    // the count to 8, it becomes 9 and the channel is dropped as unknown.
    uint64_t& changes = channelChanges[channel];
    bool stays = channel == m_inStepChannel && changes == m_inStepChanges;
    ++changes;
    m_inStepChannel = stays ? channel : kNoChannel;
    m_inStepChanges = changes;
}

// Through this reader's own callbacks, so each value re-sent is written and both records follow.
// The first event takes the note's pending delta; the rest and the note follow at delta 0.
void TrackMergeReader::Refresh(int channel)
{
    // In step: every value this track has set is the channel's too, so none would be re-sent.
    if (channel == m_inStepChannel && channelChanges[channel] == m_inStepChanges)
        return;
    // Ascending numbers, controllers first; only those this track has set can need a refresh.
    const ChannelState& output = channelStates[channel];
    // OnController adds i again during this walk, but it is always a number the set already holds.
    // output is a reference and shows each re-sent value at once.
    for (int i : m_setControllers) {
        if (NeedsRefresh(trackState.controllers[i], output.controllers[i]))
            OnController(channel, i, trackState.controllers[i]);
    }
    for (int i : m_setPolyPressures) {
        if (NeedsRefresh(trackState.polyPressure[i], output.polyPressure[i]))
            OnPolyPressure(channel, i, trackState.polyPressure[i]);
    }
    if (NeedsRefresh(trackState.channelPressure, output.channelPressure))
        OnChannelPressure(channel, trackState.channelPressure);
    if (NeedsRefresh(trackState.pitchBend, output.pitchBend))
        OnPitchBend(channel, trackState.pitchBend);
    // The program goes after the controllers, so a re-sent bank select (0 and 32) is in place when
    // it takes effect.
    if (NeedsRefresh(trackState.program, output.program))
        OnProgramChange(channel, trackState.program);
    // Marked only now, since Recorded clears the mark on a re-send from out of step. Two re-sends
    // take a count of 5 to 7; with 7 noted, this track's next note returns at once unless the
    // channel has changed since.
    m_inStepChannel = channel;
    m_inStepChanges = channelChanges[channel];
}
