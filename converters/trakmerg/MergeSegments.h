// A long merge in segments of time, merged side by side. The caller's merge begins at once and takes
// the first segment; meanwhile the other threads walk the tracks, a share on each, to find where each
// later segment starts: a time, and there every track's place and what the output holds. Each of
// those then merges on a thread of its own into a spill file (unnamed, in the output's folder, so
// that nothing is left of it on any exit). In turn, when the caller's merge reaches a segment's
// start in exactly the state the segment started from, it copies the segment's output in and goes
// on from the segment's end; else it merges that stretch itself. The output bytes, messages and percentages are those of a
// merge in one piece; a segment never prints: what it would report, the merge of one piece reports
// in its turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "converters/trakmerg/MergeRun.h"

class MidiWriter;

namespace trackmerg {

class MergeSegments {
public:
    // How many segments the merge of the tracks of mergeState takes: 1 for a merge in one piece.
    static int Count();
    // A segment under this many bytes of tracks is over before its thread pays for itself (the
    // tests set it lower).
    static inline int64_t bytesPerSegment = 2 * 1024 * 1024;
    // The merge begins at once and is over before the segments are chosen when the file is short;
    // the tests have it wait for them, so that they are taken in however short the file.
    static inline bool waitForSegments = false;
    // The stdio buffers of the track handles of one segment together.
    static constexpr size_t kReadBuffers = 128 * 1024;

    // Starts the segments of the merge of run (standing at every track's first event) into the
    // output in folder, when the merge is long enough and threads can be had; none otherwise.
    static std::unique_ptr<MergeSegments> Start(const char* sourcePath, const char* folder, const MergeRun& run);
    ~MergeSegments();
    MergeSegments(const MergeSegments&) = delete;
    MergeSegments& operator=(const MergeSegments&) = delete;

    // The whole merge of run into writer, taking in the segments.
    Step Merge(std::unique_ptr<MergeRun>& run, MidiWriter& writer, PercentageReport& percentage);

    // How many segments the last merge took in from their spill files (for the tests).
    static int SegmentsTakenIn();

    struct Plan;

private:
    explicit MergeSegments(std::unique_ptr<Plan> plan);
    std::unique_ptr<Plan> m_plan;
};

}  // namespace trackmerg
