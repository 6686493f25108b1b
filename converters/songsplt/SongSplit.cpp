// songsplt: writes each song (track) of a format 2 file into a format 0 file of its own.
#include <optional>

#include "converters/ConverterEntries.h"
#include "converters/common/ConverterOptions.h"
#include "converters/common/ConverterReports.h"
#include "converters/common/NewOwned.h"
#include "converters/songsplt/SongSplitReader.h"
#include "converters/songsplt/SongsSideBySide.h"

namespace {

// Splitting is first tried side by side; when that gives way, one reader goes through the source
// and leaves its outputs in songSplitRun. They are committed together, and only after the whole
// read and every write succeeded. The option table stores straight into songSplitRun.
const ConverterTool kSongsplt{
    "songsplt",
    "1.1",
    OutputStream::Out,
    OutputStream::Err,
    "songsplt splits midi2 sequences into some midi0 sequences\n"
    "usage: songsplt [-q] [-prefix out] midi2fmt.mid\n"
    "-q\t\tbe quiet\n"
    "-prefix out\tuses out as prefix for output filenames out*.mid\n",
    1,
    {
        {"-q", OptionMatch::WholeArgument, &songSplitRun.quiet},
        {"-prefix", OptionMatch::WholeArgument, nullptr, &songSplitRun.outputPrefix},
    },
};

int Split(const char* source)
{
    // The test is whether a value is held, so a result of 0 (success) returns here too.
    if (std::optional<int> result = SplitSongsSideBySide(source))
        return *result;
    SongSplitReader reader(source);
    if (!reader.File()) {
        ReportOpenFailure(source);
        return 1;
    }
    songSplitRun.syncs = NewOwned<AtomicOutputSyncs>();
    bool read = reader.ReadFile();
    if (!read && !songSplitRun.outputFailed)
        ReportReadError(source, reader.eventStart);
    // Comes before the syncs end and before outputFailed is tested: closing hands the last output
    // to the syncs and may itself fail.
    reader.CloseOutput();
    songSplitRun.syncs.reset();
    const bool written = read && !songSplitRun.outputFailed && SongSplitReader::CommitOutputs();
    // Uncommitted outputs are removed here, before the entry returns.
    songSplitRun.outputs.clear();
    songSplitRun.writeBehind = WriteBehindLender();
    return written ? 0 : 1;
}

}  // namespace

int songsplt_main(int argc, const char* const* argv)
{
    // Reset before the scan, which fills in quiet and outputPrefix; a later reset would lose them.
    songSplitRun = SongSplitRun();
    ScannedArguments arguments = ScanArguments(kSongsplt, argc, argv);
    if (arguments.finished)
        return arguments.result;
    return Split(arguments.source);
}
