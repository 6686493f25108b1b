// chansplt: converts a format 0 file into a format 1 file with a tempo track and one track per
// channel in use, by one read of the source; the channel tracks are joined in after it.
#include <cstdio>

#include "converters/ConverterEntries.h"
#include "converters/chansplt/ChanSplitReader.h"
#include "converters/common/AtomicOutput.h"
#include "converters/common/ConverterOptions.h"
#include "converters/common/ConverterReports.h"
#include "engine/MidiReader.h"
#include "engine/MidiWriter.h"

namespace {

const ConverterTool kChansplt{
    "chansplt",
    "1.3",
    OutputStream::Out,
    OutputStream::Err,
    "usage: chansplt srcfile.mid dstfile.mid\n"
    "split channels into separate tracks\n"
    "This program only converts format 0 midi files.\n",
    2,
    {},
};

// Refuses, with its report, a source that cannot be opened or is not a format 0 file. Nothing of
// the destination is touched before this.
bool AcceptsSource(const char* source)
{
    MidiReader check(source, nullptr, MidiStream::ReadWindowed);
    if (!check.File()) {
        ReportOpenFailure(source);
        return false;
    }
    if (!check.ReadHeader()) {
        std::fprintf(stderr, "file %s is not a valid standard midi file\n", source);
        return false;
    }
    if (check.format == 1) {
        std::fprintf(stderr, "file %s is already format 1\n", source);
        return false;
    }
    if (check.format != 0) {
        std::fprintf(stderr, "%s: cannot convert midi format %d to format 1\n", source, check.format);
        return false;
    }
    return true;
}

int Split(const char* source, const char* destination)
{
    if (!AcceptsSource(source))
        return 1;

    AtomicOutput output(destination);
    if (!output.File()) {
        ReportCannotCreate(destination);
        return 1;
    }
    bool writeFailed = false;
    bool complete = true;
    {
        MidiWriter writer(destination, output.File(), &writeFailed);
        std::fputs("write tempo track\n", stderr);
        ChanSplitReader split(source, writer);
        if (!split.File()) {
            ReportOpenFailure(source);
            return 1;
        }
        split.ReadFile();
        complete = !split.errorReported;
        for (int channel = 0; channel < ChanSplitReader::kChannels && complete; ++channel) {
            if (!split.usedChannels.test(static_cast<size_t>(channel)))
                continue;
            std::fprintf(stderr, "write track (channel %d)\n", channel + 1);
            complete = split.JoinChannelTrack(channel);
        }
    }  // the writer patches the track count
    if (!complete || writeFailed || !CommitOutput(output))
        return 1;
    std::fprintf(stderr, "output written to %s\n", destination);
    return 0;
}

}  // namespace

int chansplt_main(int argc, const char* const* argv)
{
    ScannedArguments arguments = ScanArguments(kChansplt, argc, argv);
    if (arguments.finished)
        return arguments.result;
    return Split(arguments.source, arguments.destination);
}
