// songpack: converts a format 0 file into a format 2 file holding it as its one song.
#include "converters/ConverterEntries.h"
#include "converters/common/AtomicOutput.h"
#include "converters/common/ConverterOptions.h"
#include "converters/common/ConverterReports.h"
#include "converters/songpack/SongPackCopier.h"
#include "engine/MidiWriter.h"

namespace {

const ConverterTool kSongPack{
    "songpack",
    "1.0",
    OutputStream::Out,
    OutputStream::Out,
    "songpack converts a format 0 midi into rarely used format 2\n"
    "usage: songpack midi0.mid midi2.mid\n",
    2,
    {},
};

// The read-error line, unless the header's own check refused the format (it said why).
void ReportFailedRead(const SongPackCopier& copier, const char* source)
{
    if (copier.format == 0)
        ReportReadError(source, copier.eventStart);
}

int Pack(const char* source, const char* destination)
{
    SongPackCopier copier(source);
    if (!copier.File()) {
        ReportOpenFailure(source);
        return 1;
    }
    // The header is judged before the destination is created, so a refused source leaves an
    // existing destination as it was. No writer is attached yet, so nothing is copied.
    if (!copier.ReadHeader()) {
        ReportFailedRead(copier, source);
        return 1;
    }

    AtomicOutput output(destination);
    if (!output.File()) {
        ReportCannotCreate(destination);
        return 1;
    }
    bool writeFailed = false;
    bool copied = false;
    {
        MidiWriter writer(destination, output.File(), &writeFailed);
        copier.SetWriter(&writer);
        copied = copier.ReadFile();
        if (!copied)
            ReportFailedRead(copier, source);
        copier.SetWriter(nullptr);
    }  // the writer patches the track count and ends an open track
    return copied && !writeFailed && CommitOutput(output) ? 0 : 1;
}

}  // namespace

int songpack_main(int argc, const char* const* argv)
{
    ScannedArguments arguments = ScanArguments(kSongPack, argc, argv);
    if (arguments.finished)
        return arguments.result;
    return Pack(arguments.source, arguments.destination);
}
