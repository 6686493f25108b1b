// One track taken turn by turn as the merge takes it, with nothing written: where the track stands
// once the merge has passed every event before a time, and what the output's running status is after
// the track's last event there. A merge in segments starts each segment from such places.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "converters/trakmerg/TrackMergeReader.h"

namespace trackmerg {

// The output's running status after an event, where the event alone decides it.
constexpr int kUnknownStatus = -2;

struct WalkState {
    TrackMergeReader::Place place{};
    int64_t time = 0;                    // of the next turn: an event, or the end of the track
    int64_t moved = 0;                   // the bytes its turns counted towards the percentage
    int64_t lastTurn = -1;               // the time of the last turn passed; -1 for none
    int64_t lastWritten = -1;            // the time of the last event written; -1 for none
    int writtenStatus = kUnknownStatus;  // the output's running status after that event
    bool finished = false;
};

class TrackWalk {
public:
    // reader stands at from's place, quiet, writing to a writer that keeps nothing.
    TrackWalk(std::unique_ptr<TrackMergeReader> reader, int end, const WalkState& from);

    // Passes every turn before limit. Into checkpoints, when given: the state every spacing bytes,
    // and the last. False where the quiet way cannot go on (the reader stopped, or the track is not
    // as the merge finishes one): the merge of one piece takes the track there.
    bool WalkTo(int64_t limit, std::vector<WalkState>* checkpoints = nullptr, int spacing = 0);

    const WalkState& State() const { return m_state; }
    int End() const { return m_end; }
    std::unique_ptr<TrackMergeReader> TakeReader() { return std::move(m_reader); }

private:
    bool TakeGeneralTurn();

    std::unique_ptr<TrackMergeReader> m_reader;
    int m_end;
    WalkState m_state;
};

}  // namespace trackmerg
