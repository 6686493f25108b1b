// Fuzz target: trakmerg (format 1 to 0) on a fuzzed source file, with and without "-exact".
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "fuzz/ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConversionPromise merged{kFormat1, kFormat0, "out.mid"};
    // The length's parity picks the refresh of "-exact": a one-byte mutation flips it, and inputs
    // of both parities reach the merge.
    if (size % 2 == 1)
        FuzzConverter(trakmerg_main, {"trakmerg", "-quiet", "-exact", kSourceArgument, "out.mid"}, merged, data, size);
    else
        FuzzConverter(trakmerg_main, {"trakmerg", "-quiet", kSourceArgument, "out.mid"}, merged, data, size);
    return 0;
}
