// The tracks that still have events to merge, ordered by the time of their next event and, on equal
// times, by track number: the first is always the one the merge takes next. A binary heap, so a
// choice costs a few comparisons however many tracks there are.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class PendingTracks {
public:
    static constexpr int kCapacity = 255;  // the most tracks a merge takes

    // times: each track's next event time, read on every comparison.
    explicit PendingTracks(const std::vector<int64_t>& times) : times_(times) {}

    void Add(int track)
    {
        int at = size_++;
        heap_[at] = track;
        while (at > 0 && Before(heap_[at], heap_[(at - 1) / 2])) {
            std::swap(heap_[at], heap_[(at - 1) / 2]);
            at = (at - 1) / 2;
        }
    }
    bool Empty() const { return size_ == 0; }
    int First() const { return heap_[0]; }
    // The first track's time has grown: it takes its place again.
    void FirstMoved() { SiftDown(0); }
    void RemoveFirst()
    {
        heap_[0] = heap_[--size_];
        SiftDown(0);
    }

private:
    bool Before(int a, int b) const { return times_[a] != times_[b] ? times_[a] < times_[b] : a < b; }
    void SiftDown(int at)
    {
        for (;;) {
            int first = at;
            for (int child = 2 * at + 1; child <= 2 * at + 2 && child < size_; ++child) {
                if (Before(heap_[child], heap_[first]))
                    first = child;
            }
            if (first == at)
                return;
            std::swap(heap_[at], heap_[first]);
            at = first;
        }
    }

    const std::vector<int64_t>& times_;
    std::array<int, kCapacity> heap_{};
    int size_ = 0;
};
