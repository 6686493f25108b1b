// TrackMergeScanner: reads a format 1 file's header and walks its track chunks without their events,
// filling trakmerg's per-track tables. Its file handle is the one every track reader shares.
#pragma once

#include "engine/MidiReader.h"

class TrackMergeScanner : public MidiReader {
public:
    explicit TrackMergeScanner(const char* sourcePath);

    // "error: %s\n" on standard output; stops reading.
    void Error(const char* message) override;
    // Refuses every format but 1; creates the tables.
    void OnHeader(int format, int trackCount, int division) override;
    // Where the track's data starts and ends.
    void OnTrackStart(int trackNumber, unsigned length, int channel) override;
};
