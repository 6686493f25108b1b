// trakmerg's merge loop: a k-way merge by time. Each turn takes the track with the earliest next
// event, the lower track on equal times. Runs of common events are decoded ahead, a track at a time,
// and written from there, one turn at a time or many turns in a batch.
#include "converters/trakmerg/MergeRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "converters/common/ConverterProgress.h"
#include "converters/common/NewOwned.h"
#include "converters/trakmerg/TrackMergeState.h"
#include "engine/MidiWriter.h"

namespace trackmerg {

namespace {

// A batch that takes fewer events than this per pending track is small; after one, the merge goes a
// turn at a time until this many bytes per track are done.
constexpr int kSmallBatchPerTrack = 4;
constexpr int kBytesAfterSmallBatch = 64;

// Adds ticks to the output in pieces the writer takes as one delta each.
void AddTicks(MidiWriter& writer, int64_t ticks)
{
    constexpr int64_t kLargestDelta = 0xFFFFFFFF;
    for (; ticks > kLargestDelta; ticks -= kLargestDelta)
        writer.AddDelta(static_cast<uint32_t>(kLargestDelta));
    writer.AddDelta(static_cast<uint32_t>(ticks));
}

// Merges events decoded ahead for as long as the first track has one, while bytesDone stays below
// until (the percentage's next change); then the caller takes the next turn the general way. Each
// turn is MergeUntil's, with the percentage unchanged and AddTicks a single delta: an event decoded
// ahead comes less than a four-byte delta after its track's last event, which was not after lastTime.
void MergeAheadEvents(MergeRun& run, MidiWriter& writer, int64_t until)
{
    const bool exact = mergeState.exact;
    PendingTracks& pending = run.pending;
    // In locals, which the writer's byte stores cannot be taken to change.
    int64_t last = run.lastTime;
    int64_t done = run.bytesDone;
    while (done < until && !pending.Empty()) {
        TrackCursor& track = run.tracks[pending.First()];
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
            run.DropReader(track);
            pending.RemoveFirst();
        } else if (event.nextTime != time) {
            pending.FirstMovedTo(event.nextTime);
        }
    }
    run.lastTime = last;
    run.bytesDone = done;
}

// Writes the events of a batch, in its order, with the percentage checked before each as in every
// other turn: the events up to its next change go through one appender, which the rare event it
// cannot take (a huge pause, no room left) leaves for the writer's own call. A batch's times are
// less than four-byte deltas apart, as MergeAheadEvents' are.
void WriteBatch(MergeRun& run, MidiWriter& writer, int count, PercentageReport& percentage)
{
    const MergeBatch& batch = *run.batch;
    const uint64_t* events = batch.Events();
    int64_t last = run.lastTime - batch.Base();
    int64_t done = run.bytesDone;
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
    run.lastTime = last + batch.Base();
    run.bytesDone = done;
}

}  // namespace

Step TakeTurn(TrackMergeReader& reader, int end, int64_t& time, bool& done, int& moved)
{
    const int start = reader.position;
    if (reader.ReadEvent(end) <= 0 || reader.Stopped())
        return Step::DamagedEvent;
    done = reader.position >= end;
    moved = 0;
    if (done)
        return Step::Merged;
    const unsigned delta = reader.ReadVarLen();
    time += delta;
    const int next = reader.position;
    moved = next - start;
    // An end-of-track with a zero delta adds no time: finishing the track here spares a turn.
    if (next + 3 <= end) {
        const unsigned char* bytes = reader.Get(3);
        if (!bytes)
            return Step::LookAheadFailed;
        reader.Seek(next);
        const auto& endOfTrack = TrackMergeReader::kEndOfTrack;
        done = std::memcmp(bytes, endOfTrack, sizeof endOfTrack) == 0 && delta == 0;
    }
    return Step::Merged;
}

void PercentageReport::Tell(int percent)
{
    if (percent == m_last)
        return;
    if (!mergeState.quiet)
        std::fprintf(stderr, "%d%%\r", percent);
    m_last = percent;
    ReportConverterProgress(percent);
}

void PercentageReport::Recompute(int64_t bytesDone)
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
    if (m_record) {
        m_record->push_back(percent);
        m_last = percent;
        return;
    }
    Tell(percent);
}

bool MergeRun::Reserve(int trackCount)
{
    tracks.reset(new (std::nothrow) TrackCursor[static_cast<size_t>(trackCount)]);
    try {
        readers.resize(static_cast<size_t>(trackCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return tracks != nullptr;
}

void MergeRun::Add(int number, std::unique_ptr<TrackMergeReader> reader, int end, int64_t time)
{
    TrackCursor& track = tracks[count++];
    track.reader = reader.get();
    track.end = end;
    track.number = number;
    track.time = time;
    readers[number] = std::move(reader);
    pending.Add(time);
}

void MergeRun::Start(bool withBatch)
{
    pending.Start();
    if (withBatch)
        batch = NewOwned<MergeBatch>();
    batchFrom = batch ? 0 : INT64_MAX;
}

void MergeRun::DropReader(TrackCursor& track)
{
    readers[track.number].reset();
    track.reader = nullptr;
}

Step MergeUntil(MergeRun& run, MidiWriter& writer, PercentageReport& percentage, int64_t limit,
                const std::atomic<int64_t>* later)
{
    PendingTracks& pending = run.pending;
    for (;;) {
        if (later)
            limit = std::min(limit, later->load(std::memory_order_relaxed));
        percentage.Update(run.bytesDone);
        if (pending.Empty())
            return Step::Merged;
        TrackCursor& track = run.tracks[pending.First()];
        if (track.time >= limit)
            return Step::Merged;
        if (track.ahead.Empty())
            track.reader->DecodeAhead(track.end, track.time, track.ahead, limit);
        if (!track.ahead.Empty()) {
            if (run.bytesDone >= run.batchFrom) {
                int taken = run.batch->Take(run, limit);
                WriteBatch(run, writer, taken, percentage);
                // A batch costs a little per track: when it took few events for them, the tracks'
                // next times lie close together, and turns are cheaper for a while.
                if (taken < run.batch->TracksLeft() * kSmallBatchPerTrack)
                    run.batchFrom = run.bytesDone + run.batch->TracksLeft() * kBytesAfterSmallBatch;
            } else {
                MergeAheadEvents(run, writer, std::min(percentage.Until(), run.batchFrom));
            }
            continue;
        }
        AddTicks(writer, track.time - run.lastTime);
        run.lastTime = track.time;
        bool done = false;
        int moved = 0;
        Step step = TakeTurn(*track.reader, track.end, track.time, done, moved);
        if (step != Step::Merged)
            return step;
        run.bytesDone += moved;
        if (done) {
            run.DropReader(track);
            pending.RemoveFirst();
        } else if (track.time != run.lastTime) {
            pending.FirstMovedTo(track.time);
        }
    }
}

}  // namespace trackmerg
