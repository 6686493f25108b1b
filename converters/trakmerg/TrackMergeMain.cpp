// trakmerg's command-line entry: options, file names, then the merge of a format 1 file into format 0.
#include "converters/ConverterEntries.h"
#include "converters/common/ConverterOptions.h"
#include "converters/trakmerg/TrackMerge.h"
#include "converters/trakmerg/TrackMergeState.h"

namespace {

constexpr const char* kUsage = "usage: trakmerg [-quiet] [-exact] srcfile.mid dstfile.mid\n"
                               "-quiet\tbe quiet, don't tell percentage\n"
                               "-exact\tsolve merging tracks with conflicting channel by \n"
                               "\trefreshing all track parameters before playing notes\n"
                               "trakmerg merges channels into one track\n"
                               "This program only converts format 1 midi files.\n";

}  // namespace

int trakmerg_main(int argc, const char* const* argv)
{
    // The reset has to come before the scan: the options below point at quiet and exact inside
    // mergeState, so a reset after ScanArguments would wipe out what the command line set.
    mergeState.Reset();
    const ConverterTool tool{
        "trakmerg",
        "1.6",
        OutputStream::Err,
        OutputStream::Err,
        kUsage,
        2,
        {{"-quiet", OptionMatch::FirstTwoCharacters, &mergeState.quiet},
         {"-exact", OptionMatch::FirstTwoCharacters, &mergeState.exact}},
    };
    // When finished is set, the scan's own result becomes the exit code and no merge begins.
    ScannedArguments arguments = ScanArguments(tool, argc, argv);
    if (arguments.finished)
        return arguments.result;
    // Only the two names are passed on: the switches already stand in mergeState, where
    // MergeTracks and the readers look for them.
    return MergeTracks(arguments.source, arguments.destination);
}
