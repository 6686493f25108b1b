// SongSplitReader: reads a format 2 file once and copies each track, one song, into a format 0
// file of its own named after the output prefix and the track number.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "converters/common/AtomicOutput.h"
#include "converters/common/AtomicOutputSyncs.h"
#include "converters/common/WriteBehind.h"
#include "engine/BlockCopier.h"
#include "engine/MidiCopier.h"
#include "engine/MidiWriter.h"

// songsplt's run state, process-wide and set up again by every call of the entry.
struct SongSplitRun {
    bool quiet = false;
    const char* outputPrefix = "out";
    std::string outputName;                    // the output being written
    std::unique_ptr<MidiWriter> outputWriter;  // none between tracks
    bool outputFailed = false;                 // an output lost bytes (reported); the read stops
    WriteBehindLender writeBehind;             // for the outputs in turn; outlives them
    // Every output of the run, complete on disk under a temporary name until all are committed.
    std::vector<std::unique_ptr<AtomicOutput>> outputs;
    // The closed outputs' syncs, begun while the next are written; ended before the outputs go.
    std::unique_ptr<AtomicOutputSyncs> syncs;
};
extern SongSplitRun songSplitRun;

// "<prefix><track number>.mid"
std::string SongOutputName(int trackNumber);
// What every song file starts with: a header of format 0 with one track, its track begun, and a
// tempo of 500000.
void BeginSongFile(MidiWriter& output, int division);
// A percentage read: to the observer, and on standard error unless quiet.
void TellSongProgress(int percent);

// A copier whose writer is the output of the track being read: each output starts with a header of
// format 0 with one track and a tempo of 500000, then holds every event of its track. Final, so that
// its track loop copies the channel messages in blocks. The source is read once, from start to end,
// through the reader's own read-ahead.
class SongSplitReader final : public BlockCopier<SongSplitReader> {
public:
    explicit SongSplitReader(const char* path);

    // Ends the open output, if any: a read that stopped inside a track leaves one.
    void CloseOutput();
    // Puts every output under its name; false (reported) when one could not be.
    static bool CommitOutputs();

    void Error(const char* message) override;
    void OnHeader(int format, int trackCount, int division) override;
    void OnTrackStart(int number, uint32_t length, int trackChannel) override;
    void OnTrackEnd(int number) override;
    void OnProgress(int percent) override;
};
