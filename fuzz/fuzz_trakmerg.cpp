// Fuzz target: trakmerg (format 1 to 0) on a fuzzed source file: in one piece, with "-exact", and in
// segments side by side however short the file.
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "converters/trakmerg/MergeSegments.h"
#include "fuzz/ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConversionPromise merged{kFormat1, kFormat0, "out.mid"};
    // The length picks the way: a one-byte mutation changes it, and inputs of every length reach
    // the merge.
    const int way = static_cast<int>(size % 3);
    trackmerg::MergeSegments::bytesPerSegment = way == 2 ? 64 : INT64_MAX;
    trackmerg::MergeSegments::waitForSegments = way == 2;
    if (way == 1)
        FuzzConverter(trakmerg_main, {"trakmerg", "-quiet", "-exact", kSourceArgument, "out.mid"}, merged, data, size);
    else
        FuzzConverter(trakmerg_main, {"trakmerg", "-quiet", kSourceArgument, "out.mid"}, merged, data, size);
    return 0;
}
