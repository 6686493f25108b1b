// Fuzz target: songpack (format 0 to 2) on a fuzzed source file.
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "fuzz/ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzConverter(songpack_main, {"songpack", kSourceArgument, "out.mid"}, {kFormat0, kFormat2, "out.mid"}, data, size);
    return 0;
}
