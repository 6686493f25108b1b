// SongsSideBySide: the songs' chunks framed, their outputs created in order, the copies on threads,
// and what they would have printed, told in the songs' order.
#include "converters/songsplt/SongsSideBySide.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "converters/ConverterEntries.h"
#include "converters/FileNames.h"
#include "converters/common/AtomicOutput.h"
#include "converters/common/AtomicOutputSyncs.h"
#include "converters/common/ConverterOptions.h"
#include "converters/common/NewOwned.h"
#include "converters/common/QuietWriter.h"
#include "converters/common/ThreadWithoutSignals.h"
#include "converters/songsplt/SongSplitReader.h"
#include "engine/BlockCopier.h"

namespace {

// Each copy holds a read-ahead and a writer's window: four keep the tool within its memory bound,
// and past them the renames at the commit, one after the other, take most of what is left.
constexpr int kMostThreads = 4;
constexpr int kChunkHeader = 8;  // "MTrk" and the length

// The songs of a format 2 file, framed without their events. Quiet: whatever it would report, it
// leaves to the copy of one song after another.
class SongFramer final : public MidiReader {
public:
    explicit SongFramer(const char* path) : MidiReader(path, nullptr, ReadWindowed) { flags = SkipTrackEvents; }

    void Error(const char*) override { Stop(); }
    void Warning(const char*) override { Stop(); }
    void OnHeader(int format, int, int) override
    {
        if (format != 2)
            Stop();
    }
    void OnTrackStart(int, uint32_t, int) override { chunks.push_back(position - kChunkHeader); }

    std::vector<int> chunks;  // where each song's chunk starts
    bool stopped = false;

private:
    void Stop()
    {
        stopped = true;
        abort = true;
    }
};

// One song into its output, as SongSplitReader copies it, but quiet: a message it would print stops
// it instead, and its percentages are kept.
class SongCopier final : public BlockCopier<SongCopier> {
public:
    SongCopier(const char* path, MidiWriter& output, int songDivision) : BlockCopier(path, nullptr), m_output(output)
    {
        division = songDivision;
    }

    // The song whose chunk starts at chunk; false when it stopped.
    bool Copy(int number, int chunk)
    {
        Seek(chunk);
        trackNumber = number;
        return ReadTrack(number) && !m_stopped;
    }

    void Error(const char*) override { Stop(); }
    void Warning(const char*) override { Stop(); }
    void OnTrackStart(int, uint32_t, int) override
    {
        BeginSongFile(m_output, division);
        SetWriter(&m_output);
    }
    void OnTrackEnd(int) override
    {
        m_output.EndTrack();
        SetWriter(nullptr);
    }
    void OnProgress(int percent) override { percentages.push_back(percent); }

    std::vector<int> percentages;

private:
    void Stop()
    {
        m_stopped = true;
        abort = true;
    }

    MidiWriter& m_output;
    bool m_stopped = false;
};

struct SongCopy {
    std::vector<int> percentages;
};

// Song number (from 1) into output, closed at the end; false when anything would have been reported.
bool CopySong(const char* source, int number, int chunk, int division, AtomicOutput& output, SongCopy& copy)
{
    bool failed = false;
    {
        QuietWriter writer(output.FinalPath().c_str(), output.File(), &failed);
        SongCopier copier(source, writer, division);
        if (!copier.File() || !copier.Copy(number, chunk))
            return false;
        copy.percentages = std::move(copier.percentages);
    }
    if (failed || !output.Close())
        return false;
    songSplitRun.syncs->Closed(output);
    return true;
}

// The outputs of every song, each beside the last; empty when one cannot be created.
std::vector<std::unique_ptr<AtomicOutput>> CreateOutputs(int songs)
{
    std::vector<std::unique_ptr<AtomicOutput>> outputs;
    for (int number = 1; number <= songs; ++number) {
        auto output = NewOwned<AtomicOutput>(SongOutputName(number), AtomicOutput::IfExists::Replace);
        if (!output || !output->File())
            return {};
        output->WriteAtOnce();
        outputs.push_back(std::move(output));
    }
    return outputs;
}

// The copies of every song, on up to threads threads (the caller's among them); false when one of
// them stopped, after which no more begin.
bool CopySongs(const char* source, const SongFramer& framer, std::vector<std::unique_ptr<AtomicOutput>>& outputs,
               std::vector<SongCopy>& copies, int threads)
{
    const int songs = static_cast<int>(outputs.size());
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    const auto work = [&] {
        try {
            for (int song; !stopped && (song = next++) < songs;) {
                if (!CopySong(source, song + 1, framer.chunks[song], framer.division, *outputs[song], copies[song]))
                    stopped = true;
            }
        } catch (const std::bad_alloc&) {
            stopped = true;
        }
    };
    std::vector<std::thread> helpers;
    for (int count = 1; count < threads; ++count) {
        std::thread helper = ThreadWithoutSignals(work);
        if (!helper.joinable())
            break;
        helpers.push_back(std::move(helper));
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return !stopped;
}

// What the copy of one song after another prints on the way: each song's name, then its
// percentages, each told once; and 100 at the end of the file.
void TellCopies(const std::vector<SongCopy>& copies, bool endsTheFile)
{
    int last = -1;
    for (size_t song = 0; song < copies.size(); ++song) {
        std::fprintf(stderr, "writing %s\n", SongOutputName(static_cast<int>(song) + 1).c_str());
        for (int percent : copies[song].percentages) {
            if (percent != last)
                TellSongProgress(percent);
            last = percent;
        }
    }
    if (endsTheFile)
        TellSongProgress(100);
}

}  // namespace

std::optional<int> SplitSongsSideBySide(const char* source)
{
    const int cores = ConverterCores();
    if (cores < 2)
        return std::nullopt;
    try {
        SongFramer framer(source);
        if (!framer.File() || framer.FileSize() < songsSideBySideFrom || !framer.ReadFile() || framer.stopped)
            return std::nullopt;
        const int songs = static_cast<int>(framer.chunks.size());
        if (songs < 2 || songs != framer.trackCount)
            return std::nullopt;
        for (int number = 1; number <= songs; ++number)
            if (IsSameFile(SongOutputName(number), source))
                return std::nullopt;
        std::vector<std::unique_ptr<AtomicOutput>> outputs = CreateOutputs(songs);
        songSplitRun.syncs = NewOwned<AtomicOutputSyncs>();
        std::vector<SongCopy> copies(static_cast<size_t>(songs));
        const bool copied = outputs.size() == static_cast<size_t>(songs) && songSplitRun.syncs &&
                            CopySongs(source, framer, outputs, copies, std::min({cores, songs, kMostThreads}));
        // The syncs end before any output goes.
        songSplitRun.syncs.reset();
        if (!copied)
            return std::nullopt;
        TellCopies(copies, framer.position >= framer.FileSize());
        ++songsSideBySideRuns;
        songSplitRun.outputs = std::move(outputs);
    } catch (const std::bad_alloc&) {
        songSplitRun.syncs.reset();
        return std::nullopt;
    }
    const bool written = SongSplitReader::CommitOutputs();
    songSplitRun.outputs.clear();
    return written ? 0 : 1;
}
