// A stretch of trakmerg's merge: the tracks still to merge, each standing at its next event, and how
// far the merge has come. A merge in one piece is one run from the first events to the last; a merge
// in segments gives each segment a run of its own, from its first time to the next segment's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "converters/trakmerg/MergeBatch.h"
#include "converters/trakmerg/PendingTracks.h"
#include "converters/trakmerg/TrackCursor.h"
#include "converters/trakmerg/TrackMergeReader.h"

class MidiWriter;

namespace trackmerg {

constexpr int kMaxTracks = PendingTracks::kCapacity;

enum class Step {
    Merged,          // every event before the run's limit is written and its track has moved on
    DamagedEvent,    // the reader has reported it (or, quiet, stopped); what was merged so far is kept
    LookAheadFailed  // the bytes after a delta could not be read
};

// The percentage of the track bytes merged, checked before every event: the division is made only
// when the bytes done leave the range of the percentage last computed. A recording report keeps the
// percentages it passes instead of telling them, for a segment whose turn comes later.
class PercentageReport {
public:
    PercentageReport() = default;
    explicit PercentageReport(std::vector<int>* record) : m_record(record) {}

    void Update(int64_t bytesDone)
    {
        if (bytesDone < m_from || bytesDone >= m_until)
            Recompute(bytesDone);
    }
    // Where the percentage changes next: bytes done only grow.
    int64_t Until() const { return m_until; }
    // Tells a percentage that another report passed, as Update would have.
    void Tell(int percent);

private:
    void Recompute(int64_t bytesDone);

    std::vector<int>* m_record = nullptr;
    int m_last = -1;
    int64_t m_from = 0;  // bytes done from here up to m_until give m_last again
    int64_t m_until = 0;
};

struct MergeRun {
    // Room for trackCount tracks; false when there is no memory for it.
    bool Reserve(int trackCount);

    // The tracks in ascending order of their numbers, those with a reader at the run's start.
    std::unique_ptr<TrackCursor[]> tracks;
    int count = 0;
    PendingTracks pending;
    // By track number: the readers of the tracks not finished, which the cursors point to.
    std::vector<std::unique_ptr<TrackMergeReader>> readers;
    int64_t lastTime = 0;   // the time of the last event written, or of a track's end passed since
    int64_t bytesDone = 0;  // track bytes consumed, for the percentage
    // Batches are taken from this many bytes done on; none without a batch (-exact, or no room).
    std::unique_ptr<MergeBatch> batch;
    int64_t batchFrom = INT64_MAX;

    // Adds track number's reader, standing at its next event at time; in ascending track order.
    void Add(int number, std::unique_ptr<TrackMergeReader> reader, int end, int64_t time);
    // Orders the tracks added; batches from now on when withBatch and there is room for one.
    void Start(bool withBatch);
    // The track is finished: its reader goes.
    void DropReader(TrackCursor& track);
};

// A turn the general way: the reader's next event, read and delivered to its output, then the delta
// after it, by which time moves on. done: the track has no more; moved: the bytes the track moved on
// by that count towards the percentage.
Step TakeTurn(TrackMergeReader& reader, int end, int64_t& time, bool& done, int& moved);

// Merges the run's events before limit into writer, the percentage checked before each. Stops with
// every pending track's next event at limit or later, none of them decoded ahead. When later is
// given, the limit becomes what it holds from the turn it is set on (below INT64_MAX).
Step MergeUntil(MergeRun& run, MidiWriter& writer, PercentageReport& percentage, int64_t limit,
                const std::atomic<int64_t>* later = nullptr);

}  // namespace trackmerg
