// The tracks that still have events to merge, ordered by the time of their next event and, on equal
// times, by track number: the first is always the one the merge takes next. A tournament tree that
// keeps the loser of every match, so a track whose time has moved replays only its own path to the
// root. Each track's key is its time (from a base) above its number, so a match is one comparison
// of two keys and the replay keeps the smaller: no branch, no second comparison for equal times.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

class PendingTracks {
public:
    static constexpr int kCapacity = 255;  // the most tracks a merge takes

    // Before Start, in ascending track order: a track and the time of its next event. Tracks are
    // named by the order they were added in, from 0.
    void Add(int64_t time) { m_times[m_count++] = time; }
    // Plays every match once; again after tracks were placed or finished.
    void Start() { Rebuild(); }
    // For a merge that moves several tracks at once: a track's next time, or its end, which count
    // from the next Start.
    void Place(int track, int64_t time) { m_times[track] = time; }
    void Finish(int track) { m_times[track] = kNoTime; }

    bool Empty() const { return m_first >= kFinished; }
    int First() const { return static_cast<int>(m_first & kTrackMask); }
    // The first track's next event comes later. The caller skips an event at a zero delta: the
    // track stays first and no match changes.
    void FirstMovedTo(int64_t time)
    {
        int track = First();
        m_times[track] = time;
        Replay(KeyOf(time, track));
    }
    void RemoveFirst()
    {
        int track = First();
        m_times[track] = kNoTime;
        Replay(kFinished | static_cast<uint64_t>(track));
    }

private:
    static constexpr int kTrackBits = 8;
    static constexpr uint64_t kTrackMask = (uint64_t{1} << kTrackBits) - 1;
    static_assert(kCapacity <= static_cast<int>(kTrackMask) + 1, "a track number fits below the time");
    // Above every time a key can hold: the keys of finished tracks.
    static constexpr uint64_t kFinished = ~uint64_t{0} << kTrackBits;
    // Times from the base up to here have keys of their own; later ones share this one, which is
    // still below kFinished. A shared time never decides a match that counts: once it comes first,
    // every pending track is at least that far from the base, and the tree is built again from a
    // new base, the earliest pending time.
    static constexpr uint64_t kLatestTime = (kFinished >> kTrackBits) - 1;
    static constexpr int64_t kNoTime = std::numeric_limits<int64_t>::max();  // a finished track's time

    uint64_t KeyOf(int64_t time, int track) const
    {
        // Pending times never fall below the base: the first track's time only grows.
        uint64_t fromBase = std::min(static_cast<uint64_t>(time - m_base), kLatestTime);
        return fromBase << kTrackBits | static_cast<uint64_t>(track);
    }
    // A match's winner and loser. The loser is the other of the two, by sum and difference, so that
    // neither needs a branch.
    static void Play(uint64_t a, uint64_t b, uint64_t& winner, uint64_t& loser)
    {
        winner = std::min(a, b);
        loser = a + b - winner;
    }
    // Positions from m_count on are the leaves; below it, the matches.
    void Replay(uint64_t key)
    {
        for (int node = (m_count + static_cast<int>(key & kTrackMask)) / 2; node > 0; node /= 2)
            Play(m_losers[node], key, key, m_losers[node]);
        m_first = key;
        if (m_first >> kTrackBits == kLatestTime)
            Rebuild();
    }
    // The base becomes the earliest pending time, and every match is played again.
    void Rebuild()
    {
        m_base = 0;
        if (m_count > 0)
            m_base = *std::min_element(m_times.begin(), m_times.begin() + m_count);
        std::array<uint64_t, 2 * kCapacity> keys;  // every one read below is written first
        for (int track = 0; track < m_count; ++track) {
            uint64_t finished = kFinished | static_cast<uint64_t>(track);
            keys[m_count + track] = m_times[track] == kNoTime ? finished : KeyOf(m_times[track], track);
        }
        for (int node = m_count - 1; node >= 1; --node)
            Play(keys[2 * node], keys[2 * node + 1], keys[node], m_losers[node]);
        m_first = m_count > 0 ? keys[1] : kFinished;  // the root's winner, or the one leaf
    }

    std::array<int64_t, kCapacity> m_times{};    // each track's time, kNoTime once it is finished
    std::array<uint64_t, kCapacity> m_losers{};  // [node]: the key of the loser of that match
    uint64_t m_first = kFinished;                // the key of the overall winner
    int64_t m_base = 0;
    int m_count = 0;
};
