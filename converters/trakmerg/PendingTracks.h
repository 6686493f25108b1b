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
    explicit PendingTracks(const std::vector<int64_t>& times) : times_(times) {}

    // Before Start, in ascending track order.
    void Add(int track)
    {
        tracks_[count_] = track;
        keys_[count_] = times_[track];
        ++count_;
    }
    // Plays every match once.
    void Start()
    {
        std::array<int, kCapacity> winners{};
        for (int node = count_ - 1; node >= 1; --node) {
            int left = WinnerAt(2 * node, winners);
            int right = WinnerAt(2 * node + 1, winners);
            bool leftWins = Beats(left, right);
            winners[node] = leftWins ? left : right;
            losers_[node] = leftWins ? right : left;
        }
        losers_[0] = count_ > 1 ? winners[1] : 0;
    }

    bool Empty() const { return count_ == 0 || keys_[losers_[0]] == kFinished; }
    int First() const { return tracks_[losers_[0]]; }
    // The first track's time has grown, or stayed: then it is still the first and no match changes,
    // which spares the replay for every event at a zero delta.
    void FirstMoved()
    {
        int leaf = losers_[0];
        int64_t key = times_[tracks_[leaf]];
        if (key == keys_[leaf])
            return;
        keys_[leaf] = key;
        Replay(leaf);
    }
    void RemoveFirst()
    {
        int leaf = losers_[0];
        keys_[leaf] = kFinished;
        Replay(leaf);
    }

private:
    static constexpr int64_t kFinished = std::numeric_limits<int64_t>::max();

    // Leaves are added in track order, so the lower leaf is the lower track. Keys are never negative,
    // so their difference cannot overflow, and one comparison decides: a earlier, or as early and lower.
    bool Beats(int a, int b) const { return keys_[a] - keys_[b] < static_cast<int64_t>(a < b); }
    // Positions from count_ on are the leaves; below it, the matches.
    int WinnerAt(int position, const std::array<int, kCapacity>& winners) const
    {
        return position >= count_ ? position - count_ : winners[position];
    }
    // The winner's key travels with it, so each level waits only for its own comparison.
    void Replay(int leaf)
    {
        int winner = leaf;
        int64_t winnerKey = keys_[leaf];
        for (int node = (count_ + leaf) / 2; node > 0; node /= 2) {
            int loser = losers_[node];
            int64_t loserKey = keys_[loser];
            // Swapped by masks rather than by a branch, which would guess wrong half the time.
            int64_t loserWins = -static_cast<int64_t>(loserKey - winnerKey < static_cast<int64_t>(loser < winner));
            int swap = (loser ^ winner) & static_cast<int>(loserWins);
            losers_[node] = loser ^ swap;
            winner ^= swap;
            winnerKey ^= (loserKey ^ winnerKey) & loserWins;
        }
        losers_[0] = winner;
    }

    const std::vector<int64_t>& times_;
    std::array<int, kCapacity> tracks_{};    // the track of each leaf
    std::array<int64_t, kCapacity> keys_{};  // each leaf's time, kFinished once its track is done
    std::array<int, kCapacity> losers_{};    // [0]: the overall winner; [node]: the loser of that match
    int count_ = 0;
};
