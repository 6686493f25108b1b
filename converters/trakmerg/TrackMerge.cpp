// trakmerg's conversion: every track gets a reader standing at its first event, then the merge by
// time writes them all into one track.
#include "converters/trakmerg/TrackMerge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "converters/common/AtomicOutput.h"
#include "converters/common/ConverterReports.h"
#include "converters/common/NewOwned.h"
#include "converters/trakmerg/MergeRun.h"
#include "converters/trakmerg/MergeSegments.h"
#include "converters/trakmerg/TrackMergeReader.h"
#include "converters/trakmerg/TrackMergeScanner.h"
#include "converters/trakmerg/TrackMergeState.h"
#include "engine/MidiWriter.h"

namespace {

using trackmerg::MergeRun;
using trackmerg::Step;

constexpr int kMaxTracks = trackmerg::kMaxTracks;

// Track k's reader. Each reads through a handle of its own, so that a window moving on finds the
// handle where it left it and reads on with no seek; a shared handle would be moved by every other
// track in between. The scanner's handle, shared, when the file cannot be opened once more. The
// handles' stdio buffers share kReadBuffers: a few tracks read in large pieces, many in 4 KB ones.
// A merge in segments has many such handles, each segment its share of the file to read.
std::unique_ptr<TrackMergeReader> NewTrackReader(const char* sourcePath, int k)
{
    constexpr size_t kReadBuffers = 1024 * 1024;
    constexpr size_t kSmallestBuffer = 4096;
    const bool inSegments = trackmerg::MergeSegments::Count() > 1;
    const size_t buffers = inSegments ? trackmerg::MergeSegments::kReadBuffers : kReadBuffers;
    const size_t share = buffers / static_cast<size_t>(mergeState.trackCount);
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

// The merge proper, once the output is open: every event of every track into the one output track,
// in segments side by side when the merge is long.
Step MergeAll(const char* sourcePath, const AtomicOutput& output)
{
    TrackMergeState& m = mergeState;
    MidiWriter& writer = *m.writer;
    writer.WriteHeader(0, 1, m.scanner->division);
    writer.BeginTrack();
    auto run = NewOwned<MergeRun>();
    if (!run || !run->Reserve(m.trackCount)) {
        ReportOutOfMemory();
        return Step::LookAheadFailed;
    }
    for (int i = 0; i < m.trackCount; ++i)
        if (m.trackReaders[i])
            run->Add(i, std::move(m.trackReaders[i]), m.trackEnd[i], m.trackTime[i]);
    run->bytesDone = m.bytesDone;
    // -exact delivers every event to its reader's records, so it merges a turn at a time.
    run->Start(!m.exact);
    trackmerg::PercentageReport percentage;
    std::unique_ptr<trackmerg::MergeSegments> segments =
        trackmerg::MergeSegments::Start(sourcePath, output.Folder().c_str(), *run);
    if (segments)
        return segments->Merge(run, writer, percentage);
    return trackmerg::MergeUntil(*run, writer, percentage, INT64_MAX);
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

    Step outcome = MergeAll(sourcePath, output);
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
