// The verified conversion's merge: every track of a file at once, merged by time; on equal times the
// lower track first, a track's own events in their order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "app/model/ConversionCheckReading.h"

namespace conversion_check {

// The tracks wait on a wheel of time slots: a slot has a bit for each track whose next event is at
// its time. The current time's slot is taken a word of bits at a time, its tracks in order, each with
// all its events at that time; a track that moves on sets its bit in a later slot, so the cost of an
// event does not grow with the number of tracks. A track whose next event lies beyond the wheel waits
// in a heap by time until the wheel reaches it.
class MergedTracks {
public:
    MergedTracks(const TrackTable& table, unsigned window);

    // Gives take each event in the merged order, then null after the last, while take returns true.
    // take(event, failed): failed once a track could not be read on, before that event.
    template <typename Take> void Merge(Take take);

    // True when found gives exactly the merged events, then ends, and every track is read to its
    // end: each of found's events is the next one of the lowest track waiting at its time. found's
    // times guide the wheel, so no time is searched for; but it is only a verdict, false at the first
    // doubt, and Merge on fresh cursors then tells where and how. For at most kFollowedTracks tracks,
    // whose slot is one word: with more, reading a slot's words for each event made it slower than
    // Merge (measured with 255 tracks).
    static constexpr size_t kFollowedTracks = 64;
    template <typename Found> bool Follows(Found& found);

private:
    using Word = uint64_t;
    static constexpr size_t kBitsPerWord = 64;
    static constexpr int64_t kEnded = std::numeric_limits<int64_t>::max();

    static size_t LowestBit(Word bits) { return static_cast<size_t>(__builtin_ctzll(bits)); }
    static void SetBit(Word* bits, size_t bit) { bits[bit / kBitsPerWord] |= Word{1} << bit % kBitsPerWord; }
    // How far after from the first slot with a track lies, 1 to the slot count less one; 0 for none.
    static size_t NextOccupied(const Word* occupied, size_t slotCount, size_t from);
    struct Wheel;
    // The track into the heap, to wait for its next event at time; the heap's first time.
    int64_t ToLater(size_t track, int64_t time);
    // The tracks of the heap that the wheel reaches from now on moved onto it; the first time left
    // in the heap, kEnded for none.
    int64_t ToWheel(int64_t now);

    std::vector<std::unique_ptr<TrackCursor>> m_cursors;
    std::vector<int64_t> m_after;  // see Merge
    const size_t m_words;          // per slot
    const size_t m_slotCount;      // a power of two
    std::vector<Word> m_bits;      // by slot, then by track
    std::vector<Word> m_occupied;  // a bit for each slot with a track
    // The tracks whose next event is beyond the wheel, earliest first.
    std::priority_queue<std::pair<int64_t, size_t>, std::vector<std::pair<int64_t, size_t>>, std::greater<>> m_later;
};

// The wheel's state, kept by Merge in a local: then it stays in registers from event to event (a
// cursor's stores could otherwise change any member, as the compiler sees it, which it then reads
// again). Always inline, so that nothing takes its address.
struct MergedTracks::Wheel {
    MergedTracks& tracks;
    Word* const bits;
    Word* const occupied;
    const size_t words;
    const size_t slotMask;
    int64_t now = -1;            // the current time; at first the one before every event's, with no track
    int64_t laterTime = kEnded;  // the heap's first time, kEnded for none
    size_t word;                 // the word of the current slot being taken
    Word taking = 0;             // its tracks not yet taken
    size_t track = 0;            // the track taken
    bool failed = false;         // once a track could not be read on

    explicit Wheel(MergedTracks& merged)
        : tracks(merged),
          bits(merged.m_bits.data()),
          occupied(merged.m_occupied.data()),
          words(merged.m_words),
          slotMask(merged.m_slotCount - 1),
          word(words - 1)
    {
    }
    // The time of the track's next event, or kEnded.
    [[gnu::always_inline]] int64_t Load(TrackCursor& cursor)
    {
        if (cursor.Next())
            return cursor.current.time;
        failed = failed || cursor.failed;
        return kEnded;
    }
    // The time of the track's next event, from timeAfter (the cursor's TimeAfter, kept by the
    // caller) where the cursor had decoded it, else once the cursor has read it; timeAfter then
    // holds the time after it.
    [[gnu::always_inline]] int64_t MoveOn(TrackCursor& cursor, int64_t& timeAfter)
    {
        int64_t time = timeAfter;
        if (time == TrackCursor::kNotDecoded)
            time = Load(cursor);
        else
            cursor.Next();
        timeAfter = cursor.TimeAfter();
        return time;
    }
    // The track waits for its next event at time, after the current time. Follows, which never
    // searches for the next time, leaves the slots' occupied bits alone.
    [[gnu::always_inline]] void Place(size_t waiting, int64_t time, bool markOccupied = true)
    {
        if (time == kEnded)
            return;
        if (static_cast<uint64_t>(time - now) > slotMask) {
            laterTime = tracks.ToLater(waiting, time);
            return;
        }
        const size_t slot = static_cast<size_t>(time) & slotMask;
        SetBit(bits + slot * words, waiting);
        if (markOccupied)
            SetBit(occupied, slot);
    }
    // The next track of the current time's slot, else the first of the next time's (on the wheel or
    // in the heap); false when no track waits.
    [[gnu::always_inline]] bool NextTrack()
    {
        while (taking == 0) {
            if (++word == words) {
                const size_t slot = static_cast<size_t>(now) & slotMask;
                occupied[slot / kBitsPerWord] &= ~(Word{1} << slot % kBitsPerWord);
                const size_t ahead = NextOccupied(occupied, slotMask + 1, slot);
                const int64_t next = std::min(ahead > 0 ? now + static_cast<int64_t>(ahead) : kEnded, laterTime);
                if (next == kEnded)
                    return false;
                now = next;
                if (static_cast<uint64_t>(laterTime - now) <= slotMask)
                    laterTime = tracks.ToWheel(now);
                word = 0;
            }
            Word& slotBits = bits[(static_cast<size_t>(now) & slotMask) * words + word];
            taking = slotBits;
            slotBits = 0;  // no track comes into the current slot while it is taken
        }
        track = word * kBitsPerWord + LowestBit(taking);
        taking &= taking - 1;
        return true;
    }
};

template <typename Take> void MergedTracks::Merge(Take take)
{
    Wheel wheel(*this);
    // Each track's time after its current event, where its cursor has decoded it (else kNotDecoded):
    // then the next track is found without waiting for the cursor, which reads on meanwhile.
    int64_t* const after = m_after.data();
    for (size_t first = 0; first < m_cursors.size(); ++first) {
        wheel.Place(first, wheel.Load(*m_cursors[first]));
        after[first] = m_cursors[first]->TimeAfter();
    }
    for (bool waiting = wheel.NextTrack();;) {
        if (!waiting) {
            take(static_cast<const Event*>(nullptr), wheel.failed);
            return;
        }
        const size_t track = wheel.track;
        TrackCursor& cursor = *m_cursors[track];
        if (!take(&cursor.current, wheel.failed))
            return;
        const int64_t time = wheel.MoveOn(cursor, after[track]);
        // A track stays while its events keep the time: every lower track's came first.
        if (time != wheel.now) {
            wheel.Place(track, time);
            waiting = wheel.NextTrack();
        }
    }
}

template <typename Found> bool MergedTracks::Follows(Found& found)
{
    static_assert(kFollowedTracks == kBitsPerWord, "a slot of one word");
    Wheel wheel(*this);
    int64_t* const after = m_after.data();
    size_t unended = 0;
    for (size_t first = 0; first < m_cursors.size(); ++first) {
        const int64_t time = wheel.Load(*m_cursors[first]);
        unended += time != kEnded;
        wheel.Place(first, time, false);
        after[first] = m_cursors[first]->TimeAfter();
    }
    while (!wheel.failed) {
        const Event* got = found.Next();
        if (found.Failed())
            return false;
        if (!got)
            return unended == 0;
        // found's time is the current one, with no branch on whether it is new (no more foreseeable
        // than in Merge): the heap's tracks move onto the wheel as the time reaches them, and the
        // slot's lowest track is the next at that time. A track comes into the current slot only
        // after its own event there, as the lowest, so the tracks of a time come in their order.
        wheel.now = got->time;
        if (static_cast<uint64_t>(wheel.laterTime - wheel.now) <= wheel.slotMask)
            wheel.laterTime = ToWheel(wheel.now);
        Word& slotBits = wheel.bits[static_cast<size_t>(wheel.now) & wheel.slotMask];
        if (slotBits == 0)
            return false;
        const size_t track = LowestBit(slotBits);
        if (!Same(m_cursors[track]->current, *got))
            return false;
        slotBits &= slotBits - 1;
        TrackCursor& cursor = *m_cursors[track];
        const int64_t time = wheel.MoveOn(cursor, after[track]);
        unended -= time == kEnded;
        wheel.Place(track, time, false);
    }
    return false;
}

inline size_t MergedTracks::NextOccupied(const Word* occupied, size_t slotCount, size_t from)
{
    const size_t lastWord = (slotCount - 1) / kBitsPerWord;  // the words are a power of two
    for (size_t ahead = 1; ahead < slotCount; ahead += kBitsPerWord) {
        // The next 64 slots as one word, from the two they lie in: a branch only when none has a
        // track, which the processor can foresee in most files.
        const size_t slot = (from + ahead) & (slotCount - 1);
        const size_t shift = slot % kBitsPerWord;
        const Word high = occupied[(slot / kBitsPerWord + 1) & lastWord];
        const Word next = occupied[slot / kBitsPerWord] >> shift | (high << 1) << (kBitsPerWord - 1 - shift);
        if (next != 0) {
            const size_t found = ahead + LowestBit(next);
            return found < slotCount ? found : 0;
        }
    }
    return 0;
}

}  // namespace conversion_check
