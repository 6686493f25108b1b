// trakmerg's conversion: a k-way merge by time. Every track has a reader standing at its next event;
// the merge writes the earliest pending event of all tracks, one event at a time. Runs of common
// events are decoded ahead, a track at a time, and written from there.
#include "converters/trakmerg/TrackMerge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "converters/common/AtomicOutput.h"
#include "converters/common/ConverterProgress.h"
#include "converters/common/ConverterReports.h"
#include "converters/common/NewOwned.h"
#include "converters/trakmerg/MergeBatch.h"
#include "converters/trakmerg/PendingTracks.h"
#include "converters/trakmerg/TrackCursor.h"
#include "converters/trakmerg/TrackMergeReader.h"
#include "converters/trakmerg/TrackMergeScanner.h"
#include "converters/trakmerg/TrackMergeState.h"
#include "engine/MidiBytes.h"
#include "engine/MidiWriter.h"

namespace {

constexpr int kMaxTracks = PendingTracks::kCapacity;
// A batch that takes fewer events than this per pending track is small; after one, the merge goes a
// turn at a time until this many bytes per track are done.
constexpr int kSmallBatchPerTrack = 4;
constexpr int kBytesAfterSmallBatch = 64;

enum class Step {
    Merged,          // the event is written and its track has moved on
    DamagedEvent,    // the reader has reported it; what was merged so far is kept
    LookAheadFailed  // the bytes after a delta could not be read
};

// The percentage of the track bytes merged, checked before every event: the division is made only
// when the bytes done leave the range of the percentage last computed.
class PercentageReport {
public:
    void Update(int64_t bytesDone)
    {
        if (bytesDone < m_from || bytesDone >= m_until)
            Recompute(bytesDone);
    }
    // Where the percentage changes next: bytes done only grow.
    int64_t Until() const { return m_until; }

private:
    void Recompute(int64_t bytesDone)
    {
        const int64_t total = mergeState.bytesTotal;
        int percent = 0;
        m_from = 0;
        m_until = INT64_MAX;
        if (total != 0) {
            percent = static_cast<int>(bytesDone * 100 / total);
            m_from = (percent * total + 99) / 100;
            m_until = ((percent + 1) * total + 99) / 100;
        }
        if (percent == m_last)
            return;
        if (!mergeState.quiet)
            std::fprintf(stderr, "%d%%\r", percent);
        m_last = percent;
        ReportConverterProgress(percent);
    }

    int m_last = -1;
    int64_t m_from = 0;  // bytes done from here up to m_until give m_last again
    int64_t m_until = 0;
};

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
// track in between. The scanner's handle, shared, when the file cannot be opened once more. The
// handles' stdio buffers share kReadBuffers: a few tracks read in large pieces, many in 4 KB ones.
std::unique_ptr<TrackMergeReader> NewTrackReader(const char* sourcePath, int k)
{
    constexpr size_t kReadBuffers = 1024 * 1024;
    constexpr size_t kSmallestBuffer = 4096;
    const size_t share = kReadBuffers / static_cast<size_t>(mergeState.trackCount);
    const size_t bufferSize = std::clamp(share, kSmallestBuffer, BufferedSource::kBufferSize);
    auto reader = NewOwned<TrackMergeReader>(sourcePath, nullptr, k + 1, bufferSize);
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

// Merges events decoded ahead for as long as the first track has one, while bytesDone stays below
// until (the percentage's next change); then the caller takes the next turn the general way. Each
// turn is MergeAll's, with the percentage unchanged and AddTicks a single delta: an event decoded
// ahead comes less than a four-byte delta after its track's last event, which was not after lastTime.
void MergeAheadEvents(std::array<TrackCursor, kMaxTracks>& tracks, PendingTracks& pending, int64_t& lastTime,
                      int64_t& bytesDone, int64_t until)
{
    MidiWriter& writer = *mergeState.writer;
    const bool exact = mergeState.exact;
    // In locals, which the writer's byte stores cannot be taken to change.
    int64_t last = lastTime;
    int64_t done = bytesDone;
    while (done < until && !pending.Empty()) {
        TrackCursor& track = tracks[pending.First()];
        if (track.ahead.Empty())
            break;
        const AheadEvent& event = track.ahead.Take();
        const int64_t time = track.time;
        writer.AddDelta(static_cast<uint32_t>(time - last));
        last = time;
        // Without -exact the records of what was set are never read, so the event goes straight out.
        if (exact)
            track.reader->Deliver(event);
        else
            writer.WriteChannelMessage(event.status, event.data0, event.data1);
        track.time = event.nextTime;
        done += event.moved;
        if (event.endsTrack) {
            mergeState.trackReaders[track.number].reset();
            track.reader = nullptr;
            pending.RemoveFirst();
        } else if (event.nextTime != time) {
            pending.FirstMovedTo(event.nextTime);
        }
    }
    lastTime = last;
    bytesDone = done;
}

// Writes the events of a batch, in its order, with the percentage checked before each as in every
// other turn: the events up to its next change go through one appender, which the rare event it
// cannot take (a huge pause, no room left) leaves for the writer's own call. A batch's times are
// less than four-byte deltas apart, as MergeAheadEvents' are.
void WriteBatch(const MergeBatch& batch, int count, PercentageReport& percentage, int64_t& lastTime, int64_t& bytesDone)
{
    MidiWriter& writer = *mergeState.writer;
    const uint64_t* events = batch.Events();
    int64_t last = lastTime - batch.Base();
    int64_t done = bytesDone;
    int64_t until = percentage.Until();
    for (int from = 0; from < count;) {
        if (done >= until) {
            percentage.Update(done);
            until = percentage.Until();
        }
        int to = from;
        while (to < count && done < until)
            done += MergeBatch::MovedOf(events[to++]);
        MidiWriter::Appender appender = writer.BeginAppend();
        for (; from < to; ++from) {
            const uint64_t event = events[from];
            const int64_t time = MergeBatch::TimeOf(event);
            const auto ticks = static_cast<uint32_t>(time - last);
            last = time;
            const int status = MergeBatch::StatusOf(event);
            const int data0 = MergeBatch::Data0Of(event);
            const int data1 = MergeBatch::Data1Of(event);
            if (ticks < MidiWriter::kHugePause && appender.HasRoom()) {
                appender.Put(ticks, status, data0, data1);
                continue;
            }
            writer.EndAppend(appender);
            writer.WriteChannelMessageAfter(ticks, status, data0, data1);
            appender = writer.BeginAppend();
        }
        writer.EndAppend(appender);
    }
    lastTime = last + batch.Base();
    bytesDone = done;
}

// Writes the track's next event and moves it on to the one after it; done: the track has no more.
// moved: the bytes the track moved on by that count towards the percentage.
Step MergeEvent(TrackCursor& track, int64_t lastTime, bool& done, int& moved)
{
    TrackMergeReader& reader = *track.reader;
    const int start = reader.position;
    if (reader.ReadEvent(track.end) <= 0)
        return Step::DamagedEvent;
    done = reader.position >= track.end;
    moved = 0;
    if (done)
        return Step::Merged;
    track.time += reader.ReadVarLen();
    const int next = reader.position;
    moved = next - start;
    // An end-of-track with a zero delta adds no time: finishing the track here spares a turn.
    if (next + 3 <= track.end) {
        const unsigned char* bytes = reader.Get(3);
        if (!bytes)
            return Step::LookAheadFailed;
        reader.Seek(next);
        const auto& endOfTrack = TrackMergeReader::kEndOfTrack;
        done = std::memcmp(bytes, endOfTrack, sizeof endOfTrack) == 0 && track.time == lastTime;
    }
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
    MidiWriter& writer = *m.writer;
    writer.WriteHeader(0, 1, m.scanner->division);
    writer.BeginTrack();
    std::array<TrackCursor, kMaxTracks> tracks;
    PendingTracks pending;
    int count = 0;
    for (int i = 0; i < m.trackCount; ++i) {
        if (TrackMergeReader* reader = m.trackReaders[i].get()) {
            TrackCursor& track = tracks[count++];
            track.reader = reader;
            track.end = m.trackEnd[i];
            track.number = i;
            track.time = m.trackTime[i];
            pending.Add(m.trackTime[i]);
        }
    }
    pending.Start();
    PercentageReport percentage;
    int64_t bytesDone = m.bytesDone;
    int64_t lastTime = 0;
    // -exact delivers every event to its reader's records, so it merges a turn at a time. So does a
    // merge without the batch's room, and one whose last batch was small for its tracks, for a while.
    std::unique_ptr<MergeBatch> batch;
    if (!m.exact)
        batch = NewOwned<MergeBatch>();
    int64_t batchFrom = batch ? 0 : INT64_MAX;  // bytes done from which batches are taken
    for (;;) {
        percentage.Update(bytesDone);
        if (pending.Empty())
            return Step::Merged;
        TrackCursor& track = tracks[pending.First()];
        if (track.ahead.Empty())
            track.reader->DecodeAhead(track.end, track.time, track.ahead);
        if (!track.ahead.Empty()) {
            if (bytesDone >= batchFrom) {
                int taken = batch->Take(tracks.data(), count, pending);
                WriteBatch(*batch, taken, percentage, lastTime, bytesDone);
                // A batch costs a little per track: when it took few events for them, the tracks'
                // next times lie close together, and turns are cheaper for a while.
                if (taken < batch->TracksLeft() * kSmallBatchPerTrack)
                    batchFrom = bytesDone + batch->TracksLeft() * kBytesAfterSmallBatch;
            } else {
                MergeAheadEvents(tracks, pending, lastTime, bytesDone, std::min(percentage.Until(), batchFrom));
            }
            continue;
        }
        AddTicks(track.time - lastTime);
        lastTime = track.time;
        bool done = false;
        int moved = 0;
        Step step = MergeEvent(track, lastTime, done, moved);
        if (step != Step::Merged)
            return step;
        bytesDone += moved;
        if (done) {
            m.trackReaders[track.number].reset();
            track.reader = nullptr;
            pending.RemoveFirst();
        } else if (track.time != lastTime) {
            pending.FirstMovedTo(track.time);
        }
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
