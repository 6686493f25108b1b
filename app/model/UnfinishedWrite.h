// UnfinishedWrite: the signs of a file whose writing never finished. The writer fills in the track
// count and each track's length only at the end, so a cut-off write reads cleanly as fewer (or
// emptier) tracks than it holds: a track chunk right after the last counted one (the count was never
// filled in), or an empty track followed by bytes that start no chunk (its length was never filled
// in). Readers of the whole file feed it their track starts and ask it once the read is through.
#pragma once

#include <vector>

class UnfinishedWrite {
public:
    enum Sign { kNone, kUncountedTrack, kUnsizedTrack };
    struct Finding {
        Sign sign = kNone;
        long long offset = 0;  // where the sign is: the uncounted chunk, or the bytes after the empty track
    };

    // A track chunk of length whose data start at dataStart.
    void OnTrackStart(unsigned length, long long dataStart)
    {
        if (length == 0)
            m_emptyTrackEnds.push_back(dataStart);
    }

    // After a clean read that ended at end: the first sign, if any. trackTagAt(offset) tells whether
    // "MTrk" starts at offset of the file.
    template <typename TrackTagAt> Finding Find(long long end, long long fileSize, TrackTagAt trackTagAt) const
    {
        if (trackTagAt(end))
            return {kUncountedTrack, end};
        for (const long long after : m_emptyTrackEnds) {
            if (after < fileSize && !trackTagAt(after))
                return {kUnsizedTrack, after};
        }
        return {};
    }

private:
    std::vector<long long> m_emptyTrackEnds;
};
