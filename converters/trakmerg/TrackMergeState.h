// trakmerg's run state, process-wide: set up again at the start of every conversion and released at
// its end, so one conversion runs at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "converters/trakmerg/ChannelState.h"
#include "engine/MidiBytes.h"

class MidiWriter;
class TrackMergeReader;
class TrackMergeScanner;

// What the merged output last received on each channel, from whichever track.
extern std::array<ChannelState, MidiBytes::kChannels> channelStates;
// How many times each channel's record has changed, so that a track can tell that no other track
// has changed it since the track last refreshed there.
extern std::array<uint64_t, MidiBytes::kChannels> channelChanges;

struct TrackMergeState {
    TrackMergeState();
    ~TrackMergeState();

    bool quiet = false;
    bool exact = false;

    // Per track, from the scanner and the placing of the readers: where its data ends, where its first
    // event starts (just past the delta) and that event's time; and its reader, none for a track
    // without data. The merge takes the readers over.
    int trackCount = 0;
    std::vector<int> trackEnd;
    std::vector<int> trackPos;
    std::vector<int64_t> trackTime;
    std::vector<std::unique_ptr<TrackMergeReader>> trackReaders;

    int64_t bytesDone = 0;   // track bytes consumed before the merge (the first deltas), for the percentage
    int64_t bytesTotal = 0;  // the sum of all track lengths

    std::unique_ptr<MidiWriter> writer;
    bool writeFailed = false;  // set by the writer's destruction when bytes did not reach the file
    // Owns the source handle that every track reader shares, so it goes last.
    std::unique_ptr<TrackMergeScanner> scanner;

    // Creates the per-track tables; false when there is no memory for them.
    bool CreateTables(int count);
    // Deletes the writer (which finishes the file), the track readers, the tables and the scanner.
    void Release();
    // Release, the switches off and every channel record unset.
    void Reset();
};

extern TrackMergeState mergeState;
