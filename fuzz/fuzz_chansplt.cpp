// Fuzz target: chansplt (format 0 to 1) on a fuzzed source file.
#include "ConverterEntries.h"
#include "ConverterFuzzing.h"
#include "FormatProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzConverter(chansplt_main, {"chansplt", kSourceArgument, "out.mid"}, {kFormat0, kFormat1, "out.mid"}, data, size);
    return 0;
}
