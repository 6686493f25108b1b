// TrackMergeReader: a run of a track's common events decoded ahead of the merge, and their delivery.
#include "converters/trakmerg/TrackMergeReader.h"
#include "converters/trakmerg/TrackMergeReaderRun.h"
#include "engine/MidiBytes.h"
#include "engine/MidiReaderDispatch.h"

namespace {

// Keeps each event for the merge to write at its turn.
struct KeepEvents {
    AheadEvent* events;
    int count = 0;
    void Take(int64_t nextTime, int moved, int status, unsigned data0, unsigned data1, bool endsTrack)
    {
        events[count++] = {
            nextTime, moved, static_cast<uint8_t>(status), static_cast<uint8_t>(data0), static_cast<uint8_t>(data1),
            endsTrack};
    }
};

}  // namespace

int TrackMergeReader::DecodeAhead(int trackEnd, int64_t time, AheadEvents& ahead, int64_t limit)
{
    KeepEvents keep{ahead.Room()};
    DecodeRun(trackEnd, time, ahead.RoomSize(), limit, keep);
    ahead.Added(keep.count);
    return keep.count;
}

void TrackMergeReader::Deliver(const AheadEvent& event)
{
    DispatchTo(*this, event.status, event.data0, event.data1);
}
