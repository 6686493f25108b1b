// SongSplitReader: one output file per track of a format 2 source.
#include "converters/songsplt/SongSplitReader.h"

#include <cerrno>
#include <cstdio>

#include "converters/FileNames.h"
#include "converters/common/ConverterOptions.h"
#include "converters/common/ConverterProgress.h"
#include "converters/common/ConverterReports.h"
#include "converters/common/NewOwned.h"

// Each track passes through one writer at a time: OnTrackStart creates the output and attaches its
// writer, the copier sends the events there, and OnTrackEnd closes it. The open writer, the
// finished outputs and the failure flag are shared through songSplitRun. CommitOutputs belongs
// after the last CloseOutput.
SongSplitRun songSplitRun;

std::string SongOutputName(int trackNumber)
{
    return SongFileName(songSplitRun.outputPrefix, trackNumber);
}

// The side-by-side copy calls this too, so both ways of splitting begin a song alike.
void BeginSongFile(MidiWriter& output, int division)
{
    output.WriteHeader(0, 1, division);
    output.BeginTrack();
    output.WriteTempo(MidiReader::kDefaultTempo);
}

void TellSongProgress(int percent)
{
    ReportConverterProgress(percent);
    if (!songSplitRun.quiet)
        std::fprintf(stderr, "%-3d%%\r", percent);
}

SongSplitReader::SongSplitReader(const char* path) : BlockCopier(path, nullptr) {}

void SongSplitReader::CloseOutput()
{
    // Detached first, so that the copier never holds a pointer to the writer destroyed below.
    SetWriter(nullptr);
    if (!songSplitRun.outputWriter)
        return;
    // Destroyed before the file is closed and the flag is read: the writer still has bytes to put
    // in the file, and reports a loss through its pointer to outputFailed.
    songSplitRun.outputWriter.reset();
    // Closed now, so that a source of many songs holds one open output at a time.
    AtomicOutput& output = *songSplitRun.outputs.back();
    if (!songSplitRun.outputFailed && !output.Close()) {
        ReportWriteError(output.FinalPath().c_str(), output.ErrorNumber());
        songSplitRun.outputFailed = true;
    }
    if (!songSplitRun.outputFailed && songSplitRun.syncs)
        songSplitRun.syncs->Closed(output);
    // The songs after a lost one are not written: no output of the run is kept, and a full disk
    // would only report each of them again.
    if (songSplitRun.outputFailed)
        abort = true;
}

bool SongSplitReader::CommitOutputs()
{
    std::vector<AtomicOutput*> outputs;
    for (const std::unique_ptr<AtomicOutput>& output : songSplitRun.outputs)
        outputs.push_back(output.get());
    // CommitAll gets plain pointers, the run still owning the outputs, and returns the one that
    // failed or null.
    AtomicOutput* failed = AtomicOutput::CommitAll(outputs);
    if (failed)
        ReportWriteError(failed->FinalPath().c_str(), failed->ErrorNumber());
    return !failed;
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
    // Does nothing after a normal OnTrackEnd; if a track was left open, its output may fail here
    // and set abort.
    CloseOutput();
    if (abort)
        return;
    // The previous writer, given a pointer to this string's characters, is gone by now, so the
    // string may change.
    songSplitRun.outputName = SongOutputName(number);
    const char* name = songSplitRun.outputName.c_str();
    std::unique_ptr<AtomicOutput> file =
        NewOwned<AtomicOutput>(songSplitRun.outputName, AtomicOutput::IfExists::Replace, &songSplitRun.writeBehind);
    if (file && !file->File()) {
        errno = file->ErrorNumber();
        ReportOpenFailure(name);
        abort = true;
        return;
    }
    // A null file skips the writer as well, so either failed allocation ends in the one
    // out-of-memory report below.
    if (file)
        songSplitRun.outputWriter = NewOwned<MidiWriter>(name, file->File(), &songSplitRun.outputFailed);
    MidiWriter* output = songSplitRun.outputWriter.get();
    if (!output) {
        ReportOutOfMemory();
        abort = true;
        return;
    }
    // Stored only once its writer exists, so that outputs.back() in CloseOutput is the open
    // writer's file.
    songSplitRun.outputs.push_back(std::move(file));
    std::fprintf(stderr, "writing %s\n", name);
    BeginSongFile(*output, division);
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
    TellSongProgress(percent);
}
