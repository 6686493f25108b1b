// TrackMergeReader: stands at one track of the source and, asked for one event at a time, writes it
// to the merged output, keeping what the output's channel and this track last set. Runs of common
// events it can also decode ahead, for the merge to write at their turns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "converters/common/BufferedSource.h"
#include "converters/trakmerg/AheadEvents.h"
#include "converters/trakmerg/ChannelState.h"
#include "converters/trakmerg/UsedNumbers.h"
#include "engine/MidiReader.h"

class MidiWriter;

class TrackMergeReader final : private BufferedSource, public MidiReader {
public:
    // An end-of-track event as it stands in a track: meta status, type, length 0.
    static constexpr unsigned char kEndOfTrack[] = {MidiBytes::kMeta, MidiBytes::kMetaEndOfTrack, 0x00};

    // Reads through its own window over a handle of its own with a stdio buffer of bufferSize, or
    // over file (shared, not owned) when given. number (from 1) names the track in the reader's warnings.
    TrackMergeReader(const char* sourcePath, FILE* file, int number, size_t bufferSize = kBufferSize);

    // "error: %s\n" on standard output; stops reading. A quiet reader (WriteTo) only stops.
    void Error(const char* message) override;
    void Warning(const char* message) override;
    void OnMetaInFile(int type, FILE* file, int offset, unsigned length) override;
    // Every meta event but the end of track: the output's own comes from EndTrack.
    void OnMetaEvent(int type, unsigned length, const unsigned char* data) override;
    void OnProgramChange(int channel, int program) override;
    void OnController(int channel, int controller, int value) override;
    // With exact, first re-sends what this track set and the channel now holds otherwise.
    void OnNoteOn(int channel, int note, int velocity) override;
    void OnNoteOff(int channel, int note, int velocity) override;
    void OnPitchBend(int channel, int value) override;
    void OnPolyPressure(int channel, int note, int value) override;
    void OnChannelPressure(int channel, int value) override;
    void OnSongPosition(int value) override;
    void OnSongSelect(int song) override;
    void OnTuneRequest() override;
    void OnClock() override;
    void OnStart() override;
    void OnContinue() override;
    void OnStop() override;
    void OnActiveSensing() override;
    void OnSysexInFile(FILE* file, int offset, unsigned length) override;
    void OnSysex(unsigned length, const unsigned char* data) override;

    // Decodes the common events from position on into ahead, after those it holds, as many as it has
    // room for: channel messages with sound data bytes, the first at time, each with the time of the
    // next. Stops before any other event, before one that reaches trackEnd, before one at limit or
    // later, after one that an end of track follows at a zero delta, and where the window runs out.
    // The reader then stands where reading those events and deltas one at a time would have left it;
    // nothing is delivered. Returns the events decoded.
    int DecodeAhead(int trackEnd, int64_t time, AheadEvents& ahead, int64_t limit = INT64_MAX);
    // DecodeAhead's decoding, which gives each event to taker.Take(next time, bytes moved, status,
    // data bytes, ends the track) instead, at most capacity of them; for the walk of a track ahead
    // of the merge, which keeps no event. Defined in TrackMergeReaderRun.h.
    template <typename Taker> int DecodeRun(int trackEnd, int64_t time, int capacity, int64_t limit, Taker& taker);
    // An event decoded ahead, to the callback that reading it would have called.
    void Deliver(const AheadEvent& event);

    // The events this reader delivers go to output from now on (until then, to the merge's writer).
    // A quiet reader prints nothing: a message it would print stops it instead, and Stopped() tells.
    void WriteTo(MidiWriter& output, bool quiet);
    // Quiet, and its events go nowhere: for a walk ahead of the merge.
    void WriteNothing();
    bool Stopped() const { return m_stopped; }

    // Where the reader stands between two events, with what reading on from there takes; a reader
    // placed there reads on as this one would.
    struct Place {
        int position;
        int runningStatus;
        int eventStart;
        unsigned varLenSize;
    };
    Place Here() const { return {position, runningStatus, eventStart, varLenSize}; }
    void StandAt(const Place& place);

    // What this track has set, whatever the channel of the event.
    ChannelState trackState;

private:
    // Where the events go; null for none.
    MidiWriter* Output();

    static constexpr int kNoChannel = -1;

    void Recorded(int channel);
    void Refresh(int channel);

    // The channel whose record matches trackState in every value this track has set, as of the
    // channel's m_inStepChanges-th change; kNoChannel when none is known to.
    int m_inStepChannel = kNoChannel;
    uint64_t m_inStepChanges = 0;

    // The entries of trackState's controllers and polyPressure that are set.
    UsedNumbers m_setControllers;
    UsedNumbers m_setPolyPressures;

    // Only -exact reads the records, and only a merge of one run keeps them.
    const bool m_keepsRecords;
    MidiWriter* m_output = nullptr;
    bool m_writes = true;
    bool m_quiet = false;
    bool m_stopped = false;
};
