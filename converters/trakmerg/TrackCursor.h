// One track in the merge: its next event comes at time, the first of ahead or, when that is empty,
// the one its reader stands at.
#pragma once

#include <cstdint>

#include "converters/trakmerg/AheadEvents.h"
#include "converters/trakmerg/TrackMergeReader.h"

struct TrackCursor {
    TrackMergeReader* reader;  // null once the track is finished
    int end;                   // where the track's data ends
    int number;
    int64_t time;
    AheadEvents ahead;
};
