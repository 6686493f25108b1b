// The tracks that still have events to merge, ordered by the time of their next event and, on equal
// times, by track number: the first is always the one the merge takes next. A tournament tree that
// keeps the loser of every match, so a track whose time has moved replays only its own path to the
// root: one comparison per level, free of unpredictable branches.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

class PendingTracks {
public:
    static constexpr int kCapacity = 255;  // the most tracks a merge takes

    // times: each track's next event time, read when a track is added or has moved.
    explicit PendingTracks(const std::vector<int64_t>& times) : m_times(times) {}

    // Before Start, in ascending track order.
    void Add(int track)
    {
        m_tracks[m_count] = track;
        m_keys[m_count] = m_times[track];
        ++m_count;
    }
    // Plays every match once.
    void Start()
    {
        std::array<int, kCapacity> winners{};
        for (int node = m_count - 1; node >= 1; --node) {
            int left = WinnerAt(2 * node, winners);
            int right = WinnerAt(2 * node + 1, winners);
            bool leftWins = Beats(left, right);
            winners[node] = leftWins ? left : right;
            m_losers[node] = leftWins ? right : left;
        }
        m_losers[0] = m_count > 1 ? winners[1] : 0;
    }

    bool Empty() const { return m_count == 0 || m_keys[m_losers[0]] == kFinished; }
    int First() const { return m_tracks[m_losers[0]]; }
    // The first track's time has grown, or stayed: then it is still the first and no match changes,
    // which spares the replay for every event at a zero delta.
    void FirstMoved()
    {
        int leaf = m_losers[0];
        int64_t key = m_times[m_tracks[leaf]];
        if (key == m_keys[leaf])
            return;
        m_keys[leaf] = key;
        Replay(leaf);
    }
    void RemoveFirst()
    {
        int leaf = m_losers[0];
        m_keys[leaf] = kFinished;
        Replay(leaf);
    }

private:
    static constexpr int64_t kFinished = std::numeric_limits<int64_t>::max();

    // Leaves are added in track order, so the lower leaf is the lower track. Keys are never negative,
    // so their difference cannot overflow, and one comparison decides: a earlier, or as early and lower.
    bool Beats(int a, int b) const { return m_keys[a] - m_keys[b] < static_cast<int64_t>(a < b); }
    // Positions from m_count on are the leaves; below it, the matches.
    int WinnerAt(int position, const std::array<int, kCapacity>& winners) const
    {
        return position >= m_count ? position - m_count : winners[position];
    }
    // The winner's key travels with it, so each level waits only for its own comparison.
    void Replay(int leaf)
    {
        int winner = leaf;
        int64_t winnerKey = m_keys[leaf];
        for (int node = (m_count + leaf) / 2; node > 0; node /= 2) {
            int loser = m_losers[node];
            int64_t loserKey = m_keys[loser];
            // Swapped by masks rather than by a branch, which would guess wrong half the time.
            int64_t loserWins = -static_cast<int64_t>(loserKey - winnerKey < static_cast<int64_t>(loser < winner));
            int swap = (loser ^ winner) & static_cast<int>(loserWins);
            m_losers[node] = loser ^ swap;
            winner ^= swap;
            winnerKey ^= (loserKey ^ winnerKey) & loserWins;
        }
        m_losers[0] = winner;
    }

    const std::vector<int64_t>& m_times;
    std::array<int, kCapacity> m_tracks{};    // the track of each leaf
    std::array<int64_t, kCapacity> m_keys{};  // each leaf's time, kFinished once its track is done
    std::array<int, kCapacity> m_losers{};    // [0]: the overall winner; [node]: the loser of that match
    int m_count = 0;
};
