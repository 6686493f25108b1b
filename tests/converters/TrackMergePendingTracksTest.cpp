// The merge's choice of the next track: for every number of tracks, the earliest time and on equal
// times the lowest track, as tracks move on and finish in any order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "converters/trakmerg/PendingTracks.h"

namespace {

// The track a scan of every pending track chooses; -1 when none is left.
int ScannedFirst(const std::vector<int64_t>& times, const std::vector<bool>& pending)
{
    int first = -1;
    for (int i = 0; i < static_cast<int>(times.size()); ++i) {
        if (pending[i] && (first < 0 || times[i] < times[first]))
            first = i;
    }
    return first;
}

}  // namespace

TEST(TrackMergePendingTracksTest, AlwaysChoosesWhatAScanOfEveryTrackChooses)
{
    uint32_t dice = 12345;
    auto roll = [&dice](uint32_t sides) {
        dice = dice * 1664525u + 1013904223u;
        return (dice >> 8) % sides;
    };
    // Far jumps take tracks beyond the times the keys hold apart, so the tree is built again.
    for (int64_t far : {int64_t{0}, int64_t{1} << 57})
        for (int count : {1, 2, 3, 5, 16, 17, 31, 32, 33, 64, 100, 255}) {
            SCOPED_TRACE(testing::Message() << count << " tracks, far " << far);
            std::vector<int64_t> times(static_cast<size_t>(count) + 3);
            std::vector<bool> pending(times.size(), false);
            PendingTracks tracks;
            std::vector<int> added;  // the track of each position in the order of adding
            // Some tracks are never added (finished before the merge), the rest in ascending order.
            for (int i = 0; i < static_cast<int>(times.size()); ++i) {
                times[i] = roll(4);
                if (i % 7 != 3) {
                    pending[i] = true;
                    added.push_back(i);
                    tracks.Add(times[i]);
                }
            }
            tracks.Start();
            int64_t lastTime = 0;
            for (int turn = 0; !tracks.Empty(); ++turn) {
                int first = added[tracks.First()];
                ASSERT_EQ(first, ScannedFirst(times, pending)) << "turn " << turn;
                ASSERT_GE(times[first], lastTime);
                lastTime = times[first];
                if (roll(10) == 0) {
                    pending[first] = false;
                    tracks.RemoveFirst();
                } else if (int64_t step = roll(3) + (roll(16) == 0 ? far : 0); step != 0) {
                    times[first] += step;  // often equal times: the track number decides
                    tracks.FirstMovedTo(times[first]);
                }
            }
            EXPECT_EQ(ScannedFirst(times, pending), -1);
        }
}
