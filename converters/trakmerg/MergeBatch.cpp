#include "converters/trakmerg/MergeBatch.h"

#include <algorithm>

#include "converters/trakmerg/MergeRun.h"

int MergeBatch::Take(trackmerg::MergeRun& run, int64_t limit)
{
    TrackCursor* const tracks = run.tracks.get();
    const int count = run.count;
    PendingTracks& pending = run.pending;
    // Where the batch ends: the earliest of the tracks' first events not decoded, the lower track on
    // equal times. A run that ends its track sets no end.
    int64_t base = INT64_MAX;
    int64_t lastTime = INT64_MAX;
    int lastTrack = count;
    for (int i = 0; i < count; ++i) {
        TrackCursor& track = tracks[i];
        if (!track.reader)
            continue;
        AheadEvents& ahead = track.ahead;
        base = std::min(base, track.time);
        if (!ahead.Empty() && ahead.Last().endsTrack)
            continue;
        int64_t undecoded = ahead.Empty() ? track.time : ahead.Last().nextTime;
        if (ahead.Size() < AheadEvents::kCapacity &&
            track.reader->DecodeAhead(track.end, undecoded, ahead, limit) > 0) {
            if (ahead.Last().endsTrack)
                continue;
            undecoded = ahead.Last().nextTime;
        }
        if (undecoded < lastTime) {
            lastTime = undecoded;
            lastTrack = i;
        }
    }
    // Nothing at limit or later is decoded: every track's events before it can be taken.
    if (lastTime >= limit) {
        lastTime = limit - 1;
        lastTrack = count;
    }
    if (lastTime - base > kLongestSpan) {
        lastTime = base + kLongestSpan;
        lastTrack = count;
    }

    // Every track's events up to there, in track order.
    int taken = 0;
    m_tracksLeft = 0;
    for (int i = 0; i < count; ++i) {
        TrackCursor& track = tracks[i];
        if (!track.reader)
            continue;
        // An event of a track above lastTrack at lastTime comes after that track's next event.
        const int64_t latest = lastTime - (i > lastTrack);
        const AheadEvent* events = track.ahead.Next();
        const int size = track.ahead.Size();
        int64_t time = track.time;
        int from = 0;
        for (; from < size && time <= latest; ++from) {
            m_taken[taken++] = Pack(time - base, events[from]);
            time = events[from].nextTime;
        }
        ++m_tracksLeft;
        if (from == 0)
            continue;
        track.ahead.Skip(from);
        track.time = time;
        if (events[from - 1].endsTrack) {
            run.DropReader(track);
            pending.Finish(i);
            --m_tracksLeft;
        } else {
            pending.Place(i, time);
        }
    }
    pending.Start();
    m_base = base;
    SortByTime(taken, lastTime - base);
    return taken;
}

// One stable pass of a counting sort: the events of from by the bits of their time from shift on,
// below mask, into to. buckets: one more than the largest of those in from.
void MergeBatch::SortPass(const uint64_t* from, uint64_t* to, int count, int shift, uint64_t mask, int buckets)
{
    int* const starts = m_starts.data();
    std::fill_n(starts, buckets, 0);
    for (int i = 0; i < count; ++i)
        ++starts[from[i] >> shift & mask];
    int sum = 0;
    for (int digit = 0; digit < buckets; ++digit) {
        int events = starts[digit];
        starts[digit] = sum;
        sum += events;
    }
    for (int i = 0; i < count; ++i)
        to[starts[from[i] >> shift & mask]++] = from[i];
}

// A short span sorts in one pass with a bucket per tick; a longer one a byte of the time per pass.
void MergeBatch::SortByTime(int count, int64_t latest)
{
    uint64_t* from = m_taken.data();
    uint64_t* to = m_spare.data();
    if (latest < kTickBuckets && latest <= int64_t{kTicksPerEvent} * count) {
        SortPass(from, to, count, kTimeShift, kTickBuckets - 1, static_cast<int>(latest) + 1);
        std::swap(from, to);
    } else {
        for (int shift = 0; (latest >> shift) != 0; shift += 8) {
            int buckets = static_cast<int>(std::min<int64_t>(latest >> shift, 0xFF)) + 1;
            SortPass(from, to, count, kTimeShift + shift, 0xFF, buckets);
            std::swap(from, to);
        }
    }
    m_sorted = from;
}
