// trakmerg's conversion: a k-way merge by time. Every track has a reader standing at its next event;
// the merge writes the earliest pending event of all tracks, one event at a time.
#include "converters/trakmerg/TrackMerge.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "converters/common/AtomicOutput.h"
#include "converters/common/ConverterProgress.h"
#include "converters/common/ConverterReports.h"
#include "converters/common/NewOwned.h"
#include "converters/trakmerg/PendingTracks.h"
#include "converters/trakmerg/TrackMergeReader.h"
#include "converters/trakmerg/TrackMergeScanner.h"
#include "converters/trakmerg/TrackMergeState.h"
#include "engine/MidiBytes.h"
#include "engine/MidiWriter.h"

namespace {

constexpr int kMaxTracks = PendingTracks::kCapacity;
// An end-of-track event as it stands in a track: meta status, type, length 0.
constexpr unsigned char kEndOfTrack[] = {MidiBytes::kMeta, MidiBytes::kMetaEndOfTrack, 0x00};

enum class Step {
    Merged,          // the event is written and its track has moved on
    DamagedEvent,    // the reader has reported it; what was merged so far is kept
    LookAheadFailed  // the bytes after a delta could not be read
};

// Called for every event, so the division is made only when bytesDone has left the range of the
// percentage last computed.
void ReportPercentage()
{
    TrackMergeState& m = mergeState;
    if (m.bytesDone >= m.percentFrom && m.bytesDone < m.percentUntil)
        return;
    int percent = 0;
    m.percentFrom = 0;
    m.percentUntil = INT64_MAX;
    if (m.bytesTotal != 0) {
        percent = static_cast<int>(m.bytesDone * 100 / m.bytesTotal);
        m.percentFrom = (percent * m.bytesTotal + 99) / 100;
        m.percentUntil = ((percent + 1) * m.bytesTotal + 99) / 100;
    }
    if (percent == m.lastPercent)
        return;
    if (!m.quiet)
        std::fprintf(stderr, "%d%%\r", percent);
    m.lastPercent = percent;
    ReportConverterProgress(percent);
}

// Adds ticks to the output in pieces the writer takes as one delta each.
void AddTicks(int64_t ticks)
{
    constexpr int64_t kLargestDelta = 0xFFFFFFFF;
    for (; ticks > kLargestDelta; ticks -= kLargestDelta)
        mergeState.writer->AddDelta(static_cast<uint32_t>(kLargestDelta));
    mergeState.writer->AddDelta(static_cast<uint32_t>(ticks));
}

// Track k's reader. Each reads through a handle of its own, so that a window moving on finds the
// handle where it left it and reads on with no seek; a shared handle would be moved by every other
// track in between. The scanner's handle, shared, when the file cannot be opened once more.
std::unique_ptr<TrackMergeReader> NewTrackReader(const char* sourcePath, int k)
{
    auto reader = NewOwned<TrackMergeReader>(sourcePath, nullptr, k + 1);
    if (reader && !reader->File())
        reader = NewOwned<TrackMergeReader>(sourcePath, mergeState.scanner->File(), k + 1);
    return reader;
}

// Gives every track a reader standing just past its first delta. A track without data has neither
// a delta nor an event and is finished at once. False when a reader cannot be made (reported here) or
// a first delta runs past the end of the file (reported by the reader).
bool PlaceTrackReaders(const char* sourcePath)
{
    TrackMergeState& m = mergeState;
    for (int i = 0; i < m.trackCount; ++i) {
        if (m.trackPos[i] >= m.trackEnd[i])
            continue;
        m.trackReaders[i] = NewTrackReader(sourcePath, i);
        TrackMergeReader* reader = m.trackReaders[i].get();
        if (!reader) {
            ReportOutOfMemory();
            return false;
        }
        reader->Seek(m.trackPos[i]);
        m.trackTime[i] = reader->ReadVarLen();
        if (reader->abort)
            return false;
        m.bytesDone += reader->position - m.trackPos[i];
        m.trackPos[i] = reader->position;
    }
    return true;
}

// Writes track k's next event and moves the track on to the one after it.
Step MergeEvent(int k)
{
    TrackMergeState& m = mergeState;
    TrackMergeReader& reader = *m.trackReaders[k];
    m.bytesDone -= m.trackPos[k];
    AddTicks(m.trackTime[k] - m.lastTime);
    m.lastTime = m.trackTime[k];

    reader.Seek(m.trackPos[k]);
    if (reader.ReadEvent(m.trackEnd[k]) <= 0)
        return Step::DamagedEvent;
    if (reader.position >= m.trackEnd[k]) {
        m.trackReaders[k].reset();
    } else {
        m.trackTime[k] += reader.ReadVarLen();
        m.trackPos[k] = reader.position;
        // An end-of-track with a zero delta adds no time: finishing the track here spares a turn.
        if (m.trackPos[k] + 3 <= m.trackEnd[k]) {
            const unsigned char* next = reader.Get(3);
            if (!next)
                return Step::LookAheadFailed;
            if (std::memcmp(next, kEndOfTrack, sizeof kEndOfTrack) == 0 && m.trackTime[k] == m.lastTime)
                m.trackReaders[k].reset();
        }
    }
    m.bytesDone += m.trackPos[k];
    return Step::Merged;
}

// Refuses the source (reported) or leaves every track with a reader at its first event.
bool PrepareSource(const char* sourcePath)
{
    TrackMergeState& m = mergeState;
    m.scanner = NewOwned<TrackMergeScanner>(sourcePath);
    if (!m.scanner) {
        ReportOutOfMemory();
        return false;
    }
    if (!m.scanner->File()) {
        ReportOpenFailure(sourcePath);
        return false;
    }
    if (!m.scanner->ReadFile())
        return false;
    if (m.trackCount > kMaxTracks) {
        std::fputs("too many tracks\n", stderr);
        return false;
    }
    return PlaceTrackReaders(sourcePath);
}

// The merge proper, once the output is open: every event of every track into the one output track.
// Each turn takes the track with the earliest next event, the lower track on equal times.
Step MergeAll()
{
    TrackMergeState& m = mergeState;
    m.writer->WriteHeader(0, 1, m.scanner->division);
    m.writer->BeginTrack();
    m.lastTime = 0;
    PendingTracks pending(m.trackTime);
    for (int i = 0; i < m.trackCount; ++i) {
        if (m.trackReaders[i])
            pending.Add(i);
    }
    pending.Start();
    for (;;) {
        ReportPercentage();
        if (pending.Empty())
            return Step::Merged;
        int k = pending.First();
        Step step = MergeEvent(k);
        if (step != Step::Merged)
            return step;
        if (m.trackReaders[k])
            pending.FirstMoved();
        else
            pending.RemoveFirst();
    }
}

}  // namespace

int MergeTracks(const char* sourcePath, const char* destinationPath)
{
    TrackMergeState& m = mergeState;
    if (!PrepareSource(sourcePath)) {
        m.Release();
        return 1;
    }
    AtomicOutput output(destinationPath);
    if (!output.File()) {
        m.Release();
        ReportCannotCreate(destinationPath);
        return 1;
    }
    m.writer = NewOwned<MidiWriter>(destinationPath, output.File(), &m.writeFailed);
    if (!m.writer) {
        m.Release();
        ReportOutOfMemory();
        return 1;
    }

    Step outcome = MergeAll();
    if (outcome == Step::LookAheadFailed) {
        m.Release();
        return 1;
    }
    m.writer->EndTrack();
    // Deleting the writer patches the track count; only once the output is committed is it known
    // whether every byte reached the disk. A damaged event leaves no output.
    m.writer.reset();
    bool written = !m.writeFailed && outcome == Step::Merged && CommitOutput(output);
    if (written && !m.quiet)
        std::fprintf(stderr, "output written to %s\n", destinationPath);
    m.Release();
    return written ? 0 : 1;
}
