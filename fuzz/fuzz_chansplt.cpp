// Fuzz target: chansplt (format 0 to 1) on a fuzzed source file.
#include "app/model/FormatProbe.h"
#include "converters/ConverterEntries.h"
#include "fuzz/ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzConverter(chansplt_main, {"chansplt", kSourceArgument, "out.mid"}, {kFormat0, kFormat1, "out.mid"}, data, size);
    return 0;
}
