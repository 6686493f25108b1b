// TrackMergeScanner: the format check and the track table of trakmerg.
#include "converters/trakmerg/TrackMergeScanner.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "converters/common/ConverterReports.h"
#include "converters/trakmerg/TrackMergeState.h"

TrackMergeScanner::TrackMergeScanner(const char* sourcePath) : MidiReader(sourcePath, nullptr, ReadWindowed)
{
    flags = GenericControllers | SkipTrackEvents | GenericMeta | GenericSysex;
}

void TrackMergeScanner::Error(const char* message)
{
    std::printf("error: %s\n", message);
    abort = true;
}

void TrackMergeScanner::OnHeader(int format, int trackCount, int /*division*/)
{
    if (format == 0) {
        if (!mergeState.quiet)
            std::fprintf(stderr, "%s is already format 0\n", path);
        abort = true;
    } else if (format != 1) {
        std::fprintf(stderr, "%s is format %d. This program does not convert it to 0.\n", path, format);
        abort = true;
    } else if (!mergeState.CreateTables(trackCount)) {
        ReportOutOfMemory();
        abort = true;
    }
}

void TrackMergeScanner::OnTrackStart(int trackNumber, unsigned length, int /*channel*/)
{
    TrackMergeState& m = mergeState;
    int i = trackNumber - 1;
    // A length past every 32-bit offset reads like any track that runs past the end of the file.
    m.trackEnd[i] = static_cast<int>(std::min<int64_t>(int64_t{position} + length, INT_MAX));
    m.trackPos[i] = position;
    m.trackTime[i] = 0;
    m.bytesTotal += length;
}
