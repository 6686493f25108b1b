// Many turns of the merge at once. Every track's run of events decoded ahead is topped up; then all
// the events that come before the earliest event not yet decoded (of any track) are taken from the
// runs and put in the merge's order, by time and, on equal times, by track, with a sort that moves
// no event past an equal one: taken a track at a time, in track order, they need no other key. A
// batch replaces a turn of the pending tree per event, and its branch on a zero delta, by a few
// passes over a small array.
#pragma once

#include <array>
#include <cstdint>

#include "converters/trakmerg/AheadEvents.h"
#include "converters/trakmerg/PendingTracks.h"
#include "converters/trakmerg/TrackCursor.h"

namespace trackmerg {
struct MergeRun;
}

class MergeBatch {
public:
    static constexpr int kMaxEvents = PendingTracks::kCapacity * AheadEvents::kCapacity;

    // Takes a batch of the run's events before limit from its tracks, which move past it, as does
    // its pending (started again), and a track whose run ends it is finished. Returns how many events
    // it took: at least one when the first pending track has events decoded ahead.
    int Take(trackmerg::MergeRun& run, int64_t limit);
    // The tracks still pending after the last Take.
    int TracksLeft() const { return m_tracksLeft; }

    // The events taken, in the merge's order: each a time from Base(), the bytes it moves its track
    // on by, and the message.
    int64_t Base() const { return m_base; }
    const uint64_t* Events() const { return m_sorted; }
    static int64_t TimeOf(uint64_t event) { return static_cast<int64_t>(event >> kTimeShift); }
    static int MovedOf(uint64_t event) { return static_cast<int>(event >> 24 & 0xFF); }
    static int StatusOf(uint64_t event) { return static_cast<int>(event & 0xFF); }
    static int Data0Of(uint64_t event) { return static_cast<int>(event >> 8 & 0xFF); }
    static int Data1Of(uint64_t event) { return static_cast<int>(event >> 16 & 0xFF); }

private:
    static constexpr int kTimeShift = 32;
    // The most ticks a batch spans: times from the base fit above the rest of an event.
    static constexpr int64_t kLongestSpan = (int64_t{1} << (64 - kTimeShift)) - 1;

    static uint64_t Pack(int64_t time, const AheadEvent& event)
    {
        return static_cast<uint64_t>(time) << kTimeShift | static_cast<uint64_t>(event.moved) << 24 |
               uint64_t{event.data1} << 16 | uint64_t{event.data0} << 8 | event.status;
    }
    // A batch whose span is below kTickBuckets and at most kTicksPerEvent per event is sorted with a
    // bucket per tick, in one pass.
    static constexpr int kTickBuckets = 4096;
    static constexpr int kTicksPerEvent = 4;

    // Sorts the count events of m_taken by time (latest is the largest there). Leaves m_sorted at the result.
    void SortByTime(int count, int64_t latest);
    void SortPass(const uint64_t* from, uint64_t* to, int count, int shift, uint64_t mask, int buckets);

    std::array<uint64_t, kMaxEvents> m_taken;
    std::array<uint64_t, kMaxEvents> m_spare;
    std::array<int, kTickBuckets> m_starts;  // a pass's buckets: counts, then where each goes next
    const uint64_t* m_sorted = m_taken.data();
    int64_t m_base = 0;
    int m_tracksLeft = 0;
};
