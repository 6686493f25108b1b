// TrackWalk: a track's turns as MergeUntil takes them, decoded ahead where it can, else one at a
// time as TakeTurn takes them.
#include "converters/trakmerg/TrackWalk.h"

#include "converters/trakmerg/MergeRun.h"
#include "converters/trakmerg/TrackMergeReaderRun.h"
#include "engine/MidiBytes.h"

namespace trackmerg {

namespace {

// A silent note is written as a note-on or a note-off after whatever came before it.
int WrittenStatus(int status, int data1)
{
    const bool silentNote = (status & 0xE0) == MidiBytes::kNoteOff && data1 == 0;
    return silentNote ? kUnknownStatus : status;
}

// Passes each event as a turn of the merge would, in a copy of the walk's state kept in registers.
struct PassEvents {
    WalkState state;
    void Take(int64_t nextTime, int moved, int status, unsigned /*data0*/, unsigned data1, bool endsTrack)
    {
        state.lastTurn = state.lastWritten = state.time;
        state.writtenStatus = WrittenStatus(status, data1);
        state.moved += moved;
        state.time = nextTime;
        state.finished = endsTrack;
    }
};

// Between two checks for a checkpoint.
constexpr int kEventsPerRun = 512;

}  // namespace

TrackWalk::TrackWalk(std::unique_ptr<TrackMergeReader> reader, int end, const WalkState& from)
    : m_reader(std::move(reader)), m_end(end), m_state(from)
{
    m_reader->StandAt(from.place);
}

bool TrackWalk::WalkTo(int64_t limit, std::vector<WalkState>* checkpoints, int spacing)
{
    TrackMergeReader& reader = *m_reader;
    WalkState& state = m_state;
    int nextCheckpoint = reader.position;
    while (!state.finished && state.time < limit) {
        if (checkpoints && reader.position >= nextCheckpoint) {
            state.place = reader.Here();
            checkpoints->push_back(state);
            nextCheckpoint = reader.position + spacing;
        }
        PassEvents pass{state};
        const int count = reader.DecodeRun(m_end, state.time, kEventsPerRun, limit, pass);
        state = pass.state;
        if (count == 0 && !TakeGeneralTurn())
            return false;
    }
    state.place = reader.Here();
    if (checkpoints)
        checkpoints->push_back(state);
    return true;
}

// The merge's turn the general way, with the end of track told apart: it writes nothing.
bool TrackWalk::TakeGeneralTurn()
{
    TrackMergeReader& reader = *m_reader;
    WalkState& state = m_state;
    const int start = reader.position;
    const unsigned char* head = reader.Get(2);
    if (!head)
        return false;
    const bool endOfTrack = head[0] == MidiBytes::kMeta && head[1] == MidiBytes::kMetaEndOfTrack;
    reader.Seek(start);
    const int64_t time = state.time;
    bool done = false;
    int moved = 0;
    if (TakeTurn(reader, m_end, state.time, done, moved) != Step::Merged || reader.abort)
        return false;
    state.lastTurn = time;
    if (!endOfTrack) {
        state.lastWritten = time;
        state.writtenStatus = kUnknownStatus;
    }
    state.moved += moved;
    state.finished = done;
    // Bytes after the end of the track are left to the merge.
    return done || !endOfTrack;
}

}  // namespace trackmerg
