// SongSplitReader: one output file per track of a format 2 source.
#include "SongSplitReader.h"

#include <cstdio>

#include "common/ConverterOptions.h"
#include "common/ConverterProgress.h"
#include "common/ConverterReports.h"
#include "common/NewOwned.h"

SongSplitRun songSplitRun;

std::string SongOutputName(int trackNumber)
{
    return songSplitRun.outputPrefix + std::to_string(trackNumber) + ".mid";
}

SongSplitReader::SongSplitReader(const char* path) : MidiCopier(path, nullptr) {}

void SongSplitReader::CloseOutput()
{
    SetWriter(nullptr);
    songSplitRun.outputWriter.reset();
}

void SongSplitReader::Error(const char* message)
{
    std::printf("error: %s\n", message);
}

void SongSplitReader::OnHeader(int format, int trackCount, int)
{
    if (format != 2) {
        std::fprintf(stderr, "This file is not midi format 2. Its format %d.\n", format);
        abort = true;
        return;
    }
    // No output may overwrite the source; judged before any output is written.
    for (int track = 1; track <= trackCount; ++track) {
        if (IsSameFile(SongOutputName(track), path)) {
            ReportSameFile();
            abort = true;
            return;
        }
    }
}

void SongSplitReader::OnTrackStart(int number, uint32_t, int)
{
    CloseOutput();
    songSplitRun.outputName = SongOutputName(number);
    const char* name = songSplitRun.outputName.c_str();
    songSplitRun.outputWriter = NewOwned<MidiWriter>(name, &songSplitRun.outputFailed);
    MidiWriter* output = songSplitRun.outputWriter.get();
    if (!output) {
        ReportOutOfMemory();
        abort = true;
        return;
    }
    if (!output->File()) {
        ReportOpenFailure(name);
        songSplitRun.outputWriter.reset();
        abort = true;
        return;
    }
    std::fprintf(stderr, "writing %s\n", name);
    output->WriteHeader(0, 1, division);
    output->BeginTrack();
    output->WriteTempo(kDefaultTempo);
    SetWriter(output);
}

void SongSplitReader::OnTrackEnd(int)
{
    if (songSplitRun.outputWriter)
        songSplitRun.outputWriter->EndTrack();
    CloseOutput();
}

void SongSplitReader::OnProgress(int percent)
{
    ReportConverterProgress(percent);
    if (!songSplitRun.quiet)
        std::fprintf(stderr, "%-3d%%\r", percent);
}
