// MergeSegments: the walk of the tracks, the segments' starts, their merges into spill files, and the
// merge of one piece that takes them in.
#include "converters/trakmerg/MergeSegments.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "converters/ConverterEntries.h"
#include "converters/common/NewOwned.h"
#include "converters/common/QuietWriter.h"
#include "converters/common/ThreadWithoutSignals.h"
#include "converters/trakmerg/TrackMergeState.h"
#include "converters/trakmerg/TrackWalk.h"

namespace trackmerg {

namespace {

// Each segment past the first takes about 0.45 MB; past six the tools' memory bound comes near, and
// the copies of the spill files, one after the other at the end, gain on the merges side by side.
constexpr int kMostSegments = 6;
// Every segment reads each track through a handle of its own, with its buffers: about 12 KB each, and
// all the segments' together stay within the tools' memory bound. Many tracks, fewer segments.
constexpr int kMostHandles = 128;
// The walk keeps a checkpoint at most every kSmallestSpacing bytes of a track, at most kMostCheckpoints
// in all: a segment's start is found from the one before it, at most that far.
constexpr int kSmallestSpacing = 8 * 1024;
constexpr int64_t kMostCheckpoints = 4096;
// A start needs the output's running status known: it is not after a silent note (written as a
// note-on or a note-off after whatever came before) nor after a meta event or system message. The
// times after the aim tried for one.
constexpr int kStartTries = 256;
// A walk reads its whole track through a stdio buffer this large.
constexpr size_t kWalkBuffer = 16 * 1024;
// The walk of the whole file takes about three sevenths of what its merge takes, and the placing of
// the segments about a hundredth. The caller's merge begins meanwhile: its share is larger by that.
constexpr double kWalkPerMerge = 3.0 / 7.0;
constexpr double kPlacePerMerge = 1.0 / 100.0;

std::atomic<int> segmentsTakenIn{0};

// Where a track stands at a segment's start.
struct TrackStart {
    bool finished = true;
    TrackMergeReader::Place place{};
    int64_t time = 0;
};

bool operator==(const TrackMergeReader::Place& a, const TrackMergeReader::Place& b)
{
    return a.position == b.position && a.runningStatus == b.runningStatus && a.eventStart == b.eventStart &&
           a.varLenSize == b.varLenSize;
}

// What the merge of every event before a segment's time leaves, in the tracks and in the output.
struct SegmentStart {
    int64_t time = 0;
    std::vector<TrackStart> tracks;  // by number
    int64_t lastTime = 0;
    int64_t bytesDone = 0;
    int runningStatus = -1;
    uint32_t pendingDelta = 0;
};

struct Segment {
    int64_t aim = 0;      // the time it should start near, for its share of the bytes
    bool placed = false;  // its start was found
    bool used = false;    // it takes the time from its start to limit
    int64_t limit = INT64_MAX;
    SegmentStart start;
    std::unique_ptr<MergeRun> run;
    // Once done: whether its output is whole in the spill file, and what the output holds after it.
    bool done = false;
    bool merged = false;
    FILE* spill = nullptr;
    int spillSize = 0;
    int endRunningStatus = -1;
    uint32_t endPendingDelta = 0;
    uint32_t ticks = 0;
    std::vector<int> percentages;
};

int64_t MovedBefore(const std::vector<WalkState>& checkpoints, int64_t time)
{
    auto after = std::lower_bound(checkpoints.begin(), checkpoints.end(), time,
                                  [](const WalkState& point, int64_t t) { return point.time < t; });
    return after == checkpoints.begin() ? 0 : std::prev(after)->moved;
}

}  // namespace

struct MergeSegments::Plan {
    std::string source;
    std::string folder;
    int trackCount = 0;
    std::vector<int> trackEnd;
    std::vector<WalkState> firsts;  // each track at its first event; finished: a track without data
    int64_t bytesDoneAtStart = 0;
    int spacing = kSmallestSpacing;
    size_t readBuffer = 0;  // each segment track handle's
    std::vector<std::vector<WalkState>> checkpoints;
    std::atomic<int> nextTrack{0};
    std::atomic<bool> walkFailed{false};

    std::vector<Segment> segments;  // the segments after the first, one for each worker
    std::vector<std::thread> workers;
    std::vector<std::thread> walkers;  // threads that only walk, so that the walk takes one round
    std::mutex mutex;
    std::condition_variable changed;
    int phase = 0;  // 1: aims set; 2: segments chosen
    int walked = 0;
    int placed = 0;
    bool ending = false;
    // The first segment's start once the segments are chosen: the caller's merge, under way
    // meanwhile, stops there.
    std::atomic<int64_t> firstStart{INT64_MAX};

    // A reader for a walk, which writes nothing; bufferSize: its handle's stdio buffer.
    std::unique_ptr<TrackMergeReader> NewReader(int track, size_t bufferSize) const
    {
        auto reader = NewOwned<TrackMergeReader>(source.c_str(), nullptr, track + 1, bufferSize);
        if (!reader || !reader->File())
            return nullptr;
        reader->WriteNothing();
        return reader;
    }

    // Walks the tracks no other thread has taken, at most most of them.
    void WalkTracks(int most = INT_MAX);
    // Under the lock, once a thread is done walking: the last one sets the aims.
    void Walked();
    void SetAims();
    bool Place(Segment& segment);
    void ChooseSegments();
    void MergeSegment(Segment& segment);
    void Work(Segment& segment);
    // Waits, holding lock, until ready or the end.
    template <typename Ready> bool WaitFor(std::unique_lock<std::mutex>& lock, Ready ready)
    {
        changed.wait(lock, [&] { return ending || ready(); });
        return !ending;
    }
};

namespace {

bool Matches(const MergeRun& run, const MidiWriter& writer, const SegmentStart& start)
{
    if (run.lastTime != start.lastTime || run.bytesDone != start.bytesDone ||
        writer.runningStatus != start.runningStatus || writer.pendingDelta != start.pendingDelta)
        return false;
    size_t unfinished = 0;
    for (int i = 0; i < run.count; ++i) {
        const TrackCursor& track = run.tracks[i];
        if (!track.reader)
            continue;
        const TrackStart& expected = start.tracks[static_cast<size_t>(track.number)];
        if (expected.finished || track.time != expected.time || !track.ahead.Empty() ||
            !(track.reader->Here() == expected.place))
            return false;
        ++unfinished;
    }
    return unfinished == static_cast<size_t>(std::count_if(start.tracks.begin(), start.tracks.end(),
                                                           [](const TrackStart& t) { return !t.finished; }));
}

}  // namespace

void MergeSegments::Plan::WalkTracks(int most)
{
    try {
        for (int k; most > 0 && (k = nextTrack++) < trackCount;) {
            if (firsts[k].finished)
                continue;
            --most;
            std::unique_ptr<TrackMergeReader> reader = NewReader(k, kWalkBuffer);
            if (walkFailed || !reader) {
                walkFailed = true;
                return;
            }
            TrackWalk walk(std::move(reader), trackEnd[k], firsts[k]);
            if (!walk.WalkTo(INT64_MAX, &checkpoints[k], spacing))
                walkFailed = true;
        }
    } catch (const std::bad_alloc&) {
        walkFailed = true;
    }
}

void MergeSegments::Plan::Walked()
{
    // The caller's merge walks a track too, before it begins.
    if (++walked == static_cast<int>(workers.size() + walkers.size()) + 1) {
        if (!walkFailed)
            SetAims();
        phase = 1;
    }
    changed.notify_all();
}

// Each segment's aim: where the tracks' bytes before it are its share of the whole. The caller's
// merge begins while the others walk the tracks, so its share is larger by what it merges meanwhile:
// then all end at about the same time.
void MergeSegments::Plan::SetAims()
{
    int64_t total = 0;
    int64_t latest = 0;
    for (const auto& points : checkpoints) {
        if (!points.empty()) {
            total += points.back().moved;
            latest = std::max(latest, points.back().time);
        }
    }
    const auto others = static_cast<double>(segments.size());
    const auto walking = static_cast<double>(workers.size() + walkers.size() + 1);
    const double headStart = kWalkPerMerge / walking + kPlacePerMerge;
    const double each = (1 - headStart) / (others + 1);
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto share =
            static_cast<int64_t>((headStart + each * static_cast<double>(i + 1)) * static_cast<double>(total));
        int64_t low = 0;
        int64_t high = latest;
        while (low < high) {
            const int64_t middle = low + (high - low) / 2;
            int64_t before = 0;
            for (const auto& points : checkpoints)
                before += MovedBefore(points, middle);
            if (before >= share)
                high = middle;
            else
                low = middle + 1;
        }
        segments[i].aim = low;
    }
}

// Walks every track from its checkpoint before the aim to the segment's start.
bool MergeSegments::Plan::Place(Segment& segment)
{
    if (walkFailed)
        return false;
    std::vector<std::unique_ptr<TrackWalk>> walks(static_cast<size_t>(trackCount));
    int64_t time = segment.aim;
    for (int k = 0; k < trackCount; ++k) {
        const std::vector<WalkState>& points = checkpoints[k];
        if (points.empty())
            continue;
        size_t from = 0;
        while (from + 1 < points.size() && points[from + 1].time < time && !points[from + 1].finished)
            ++from;
        std::unique_ptr<TrackMergeReader> reader = NewReader(k, readBuffer);
        if (!reader)
            return false;
        walks[k] = std::make_unique<TrackWalk>(std::move(reader), trackEnd[k], points[from]);
        if (!walks[k]->WalkTo(time))
            return false;
    }
    int last = -1;  // the track of the last event written before time, in the merge's order
    for (int tries = 0;; ++tries) {
        last = -1;
        for (int k = 0; k < trackCount; ++k) {
            if (walks[k] && walks[k]->State().lastWritten >= 0 &&
                (last < 0 || walks[k]->State().lastWritten >= walks[last]->State().lastWritten))
                last = k;
        }
        if (last >= 0 && walks[last]->State().writtenStatus != kUnknownStatus)
            break;
        int64_t next = INT64_MAX;
        for (const auto& walk : walks)
            if (walk && !walk->State().finished)
                next = std::min(next, walk->State().time);
        if (tries == kStartTries || next == INT64_MAX)
            return false;
        time = next + 1;
        for (const auto& walk : walks)
            if (walk && !walk->WalkTo(time))
                return false;
    }

    SegmentStart& start = segment.start;
    start.time = time;
    start.tracks.assign(static_cast<size_t>(trackCount), TrackStart{});
    start.bytesDone = bytesDoneAtStart;
    for (int k = 0; k < trackCount; ++k) {
        if (!walks[k])
            continue;
        const WalkState& state = walks[k]->State();
        start.tracks[k] = {state.finished, state.place, state.time};
        start.lastTime = std::max(start.lastTime, state.lastTurn);
        start.bytesDone += state.moved;
    }
    start.runningStatus = walks[last]->State().writtenStatus;
    const int64_t pending = start.lastTime - walks[last]->State().lastWritten;
    if (pending >= MidiWriter::kHugePause)
        return false;
    start.pendingDelta = static_cast<uint32_t>(pending);

    segment.run = NewOwned<MergeRun>();
    if (!segment.run || !segment.run->Reserve(trackCount))
        return false;
    MergeRun& run = *segment.run;
    for (int k = 0; k < trackCount; ++k)
        if (walks[k] && !walks[k]->State().finished)
            run.Add(k, walks[k]->TakeReader(), walks[k]->End(), walks[k]->State().time);
    run.lastTime = start.lastTime;
    run.bytesDone = start.bytesDone;
    return run.count > 0;
}

// The segments that start in order, each after the one before; each takes the time up to the next.
void MergeSegments::Plan::ChooseSegments()
{
    int64_t latest = 0;
    Segment* before = nullptr;
    for (Segment& segment : segments) {
        segment.used = segment.placed && segment.start.time > latest;
        if (!segment.used)
            continue;
        latest = segment.start.time;
        if (before)
            before->limit = latest;
        else
            firstStart = latest;
        before = &segment;
    }
}

// The segment's events into a spill file of its own, which has no name: nothing is left of it on any exit.
void MergeSegments::Plan::MergeSegment(Segment& segment)
{
    const int handle = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle < 0)
        return;
    segment.spill = fdopen(handle, "w+b");
    if (!segment.spill) {
        close(handle);
        return;
    }
    bool failed = false;
    bool merged = false;
    {
        QuietWriter writer("spill", segment.spill, &failed);
        writer.runningStatus = segment.start.runningStatus;
        writer.pendingDelta = segment.start.pendingDelta;
        MergeRun& run = *segment.run;
        for (auto& reader : run.readers)
            if (reader)
                reader->WriteTo(writer, true);
        run.Start(true);
        PercentageReport percentage(&segment.percentages);
        merged = MergeUntil(run, writer, percentage, segment.limit) == Step::Merged;
        segment.endRunningStatus = writer.runningStatus;
        segment.endPendingDelta = writer.pendingDelta;
        segment.ticks = writer.trackTime;
        segment.spillSize = writer.position;
    }
    segment.merged = merged && !failed && std::fflush(segment.spill) == 0 && !std::ferror(segment.spill);
}

void MergeSegments::Plan::Work(Segment& segment)
{
    WalkTracks();
    std::unique_lock<std::mutex> lock(mutex);
    Walked();
    if (!WaitFor(lock, [&] { return phase >= 1; }))
        return;
    lock.unlock();
    try {
        segment.placed = Place(segment);
    } catch (const std::bad_alloc&) {
        segment.placed = false;
    }
    lock.lock();
    if (++placed == static_cast<int>(workers.size())) {
        ChooseSegments();
        phase = 2;
    }
    changed.notify_all();
    if (!WaitFor(lock, [&] { return phase >= 2; }) || !segment.used)
        return;
    lock.unlock();
    try {
        MergeSegment(segment);
    } catch (const std::bad_alloc&) {
        segment.merged = false;
    }
    lock.lock();
    segment.done = true;
    changed.notify_all();
}

MergeSegments::MergeSegments(std::unique_ptr<Plan> plan) : m_plan(std::move(plan)) {}

MergeSegments::~MergeSegments()
{
    {
        std::lock_guard<std::mutex> lock(m_plan->mutex);
        m_plan->ending = true;
    }
    m_plan->changed.notify_all();
    for (std::thread& worker : m_plan->workers)
        worker.join();
    for (std::thread& walker : m_plan->walkers)
        walker.join();
    for (Segment& segment : m_plan->segments)
        if (segment.spill)
            std::fclose(segment.spill);
}

std::unique_ptr<MergeSegments> MergeSegments::Start(const char* sourcePath, const char* folder, const MergeRun& run)
{
    segmentsTakenIn = 0;
    const TrackMergeState& m = mergeState;
    const int count = Count();
    if (count < 2)
        return nullptr;
    auto plan = NewOwned<Plan>();
    if (!plan)
        return nullptr;
    try {
        plan->source = sourcePath;
        plan->folder = folder;
        plan->trackCount = m.trackCount;
        plan->trackEnd = m.trackEnd;
        plan->firsts.assign(static_cast<size_t>(m.trackCount), WalkState{});
        for (WalkState& first : plan->firsts)
            first.finished = true;
        for (int i = 0; i < run.count; ++i) {
            const TrackCursor& track = run.tracks[i];
            WalkState& first = plan->firsts[static_cast<size_t>(track.number)];
            first.place = track.reader->Here();
            first.time = track.time;
            first.finished = false;
        }
        plan->bytesDoneAtStart = run.bytesDone;
        plan->spacing = static_cast<int>(std::max<int64_t>(kSmallestSpacing, m.bytesTotal / kMostCheckpoints));
        plan->readBuffer =
            std::clamp(kReadBuffers / static_cast<size_t>(m.trackCount), size_t{8192}, BufferedSource::kBufferSize);
        plan->checkpoints.resize(static_cast<size_t>(m.trackCount));
        plan->segments.resize(static_cast<size_t>(count - 1));
        plan->workers.reserve(plan->segments.size());
        plan->walkers.reserve(static_cast<size_t>(std::max(m.trackCount, 1)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::unique_ptr<MergeSegments> segments(new (std::nothrow) MergeSegments(std::move(plan)));
    if (!segments)
        return nullptr;
    Plan& started = *segments->m_plan;
    // Held until every worker is started: a worker done with its walk counts the others by them.
    std::lock_guard<std::mutex> lock(started.mutex);
    for (Segment& segment : started.segments) {
        std::thread worker = ThreadWithoutSignals([&started, &segment] { started.Work(segment); });
        if (!worker.joinable())
            break;
        started.workers.push_back(std::move(worker));
    }
    // The segments without a worker are never placed, hence never used. Each thread walks a track
    // at a time; with a thread for every track the walk takes one round.
    const int tracks = static_cast<int>(std::count_if(started.firsts.begin(), started.firsts.end(),
                                                      [](const WalkState& first) { return !first.finished; }));
    const int walkersWanted = std::min(tracks, ConverterCores()) - 1 - static_cast<int>(started.workers.size());
    for (int count = 0; count < walkersWanted && !started.workers.empty(); ++count) {
        std::thread walker = ThreadWithoutSignals([&started] {
            started.WalkTracks();
            std::lock_guard<std::mutex> lock(started.mutex);
            started.Walked();
        });
        if (!walker.joinable())
            break;
        started.walkers.push_back(std::move(walker));
    }
    return segments;
}

int MergeSegments::Count()
{
    const TrackMergeState& m = mergeState;
    const int cores = ConverterCores();
    const int64_t byBytes = std::min<int64_t>(m.bytesTotal / std::max<int64_t>(bytesPerSegment, 1), kMostSegments);
    const int count = std::min({static_cast<int>(byBytes), cores, kMostHandles / std::max(m.trackCount, 1)});
    return m.exact ? 1 : std::max(count, 1);
}

Step MergeSegments::Merge(std::unique_ptr<MergeRun>& run, MidiWriter& writer, PercentageReport& percentage)
{
    Plan& plan = *m_plan;
    const bool anyWorker = !plan.workers.empty();
    // One track fewer for the others to walk: with as many tracks as threads, one round fewer.
    if (anyWorker)
        plan.WalkTracks(1);
    std::unique_lock<std::mutex> lock(plan.mutex);
    if (anyWorker)
        plan.Walked();
    if (waitForSegments && anyWorker)
        plan.changed.wait(lock, [&] { return plan.phase >= 2; });
    lock.unlock();
    Step step = MergeUntil(*run, writer, percentage, INT64_MAX, &plan.firstStart);
    if (step != Step::Merged || run->pending.Empty())
        return step;
    // Stopped at the first segment's start: the segments are chosen.
    lock.lock();
    plan.changed.wait(lock, [&] { return plan.phase >= 2; });
    lock.unlock();
    for (Segment& segment : plan.segments) {
        if (step != Step::Merged)
            return step;
        if (!segment.used)
            continue;
        lock.lock();
        plan.changed.wait(lock, [&] { return segment.done; });
        lock.unlock();
        if (!segment.merged || !Matches(*run, writer, segment.start)) {
            step = MergeUntil(*run, writer, percentage, segment.limit);
            continue;
        }
        writer.CopyFromFile(segment.spill, 0, static_cast<unsigned>(segment.spillSize));
        writer.runningStatus = segment.endRunningStatus;
        writer.pendingDelta = segment.endPendingDelta;
        writer.trackTime += segment.ticks;
        for (int percent : segment.percentages)
            percentage.Tell(percent);
        run = std::move(segment.run);
        for (auto& reader : run->readers)
            if (reader)
                reader->WriteTo(writer, false);
        ++segmentsTakenIn;
    }
    return step;
}

int MergeSegments::SegmentsTakenIn()
{
    return segmentsTakenIn;
}

}  // namespace trackmerg
