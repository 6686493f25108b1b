// Fuzz target: songsplt (format 2 to 0) on a fuzzed source file, called as the driver calls it.
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "fuzz/ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConversionPromise songs{kFormat2, kFormat0, nullptr};
    FuzzConverter(songsplt_main, {"songsplt", "-q", "-prefix", "song", kSourceArgument}, songs, data, size);
    return 0;
}
